// A text of fixed capacity N: a length byte 0..N followed by N single-byte characters of code
// page 437, N + 1 bytes in all, the layout the data files store. Bytes after the length carry no
// meaning, but they are kept as they stand, so a record read and written back is unchanged.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

template <std::size_t N>
class Text {
  static_assert(N >= 1 && N <= 255, "the length must fit its byte");

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kBytes = N + 1;

  Text() = default;  // all bytes zero: the empty text
  Text(std::string_view text) { Assign(text); }
  Text(const char* text) { Assign(text); }
  Text(const std::string& text) { Assign(text); }
  // From a text of another capacity; cut to N when longer.
  template <std::size_t M>
    requires(M != N)
  Text(const Text<M>& other) {
    Assign(other.view());
  }

  // A longer value keeps its first N characters.
  Text& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  Text& operator=(const char* text) { return *this = std::string_view(text); }
  Text& operator=(const std::string& text) { return *this = std::string_view(text); }

  std::size_t size() const { return bytes_[0]; }
  bool empty() const { return bytes_[0] == 0; }
  // The significant characters (0-based).
  char operator[](std::size_t index) const { return static_cast<char>(bytes_[index + 1]); }

  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + 1), size());
  }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  // The raw storage image, the bytes after the length included.
  void Encode(std::span<std::uint8_t, kBytes> out) const {
    std::memcpy(out.data(), bytes_.data(), kBytes);  // a few moves, where a copy calls memmove
  }
  // A stored length above the capacity is cut to the capacity.
  void Decode(std::span<const std::uint8_t, kBytes> in) {
    std::memcpy(bytes_.data(), in.data(), kBytes);
    bytes_[0] = static_cast<std::uint8_t>(std::min<std::size_t>(bytes_[0], N));
  }

  // Only the significant characters count, compared as unsigned bytes; the other side is
  // anything that reads as a string_view (a literal, a std::string, a Text of any capacity).
  template <typename Other>
    requires std::convertible_to<const Other&, std::string_view>
  friend bool operator==(const Text& a, const Other& b) {
    return a.view() == std::string_view(b);
  }
  template <typename Other>
    requires std::convertible_to<const Other&, std::string_view>
  friend std::strong_ordering operator<=>(const Text& a, const Other& b) {
    return a.view().compare(std::string_view(b)) <=> 0;
  }

 private:
  void Assign(std::string_view text) {
    const std::size_t length = std::min(text.size(), N);
    // Forwards, so a part of this text's own characters can be assigned back to it.
    for (std::size_t i = 0; i < length; ++i) bytes_[i + 1] = static_cast<std::uint8_t>(text[i]);
    bytes_[0] = static_cast<std::uint8_t>(length);
  }

  std::array<std::uint8_t, kBytes> bytes_{};
};
