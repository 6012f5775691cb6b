// Integers in the data files' byte order, least significant byte first, written and read at
// explicit places in a byte image, whatever the machine's own order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace files {

template <typename Int, std::size_t N = sizeof(Int)>
  requires std::is_integral_v<Int>
void PutLE(std::span<std::uint8_t, N> out, Int value) {
  static_assert(N == sizeof(Int));
  const auto bits = static_cast<std::make_unsigned_t<Int>>(value);
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// One load where the machine's order is the files': a save reads every index entry's number.
template <typename Int, std::size_t N = sizeof(Int)>
  requires std::is_integral_v<Int>
Int GetLE(std::span<const std::uint8_t, N> in) {
  static_assert(N == sizeof(Int));
  std::make_unsigned_t<Int> bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, in.data(), N);
  } else {
    for (std::size_t i = 0; i < N; ++i) {
      bits |= static_cast<std::make_unsigned_t<Int>>(std::make_unsigned_t<Int>{in[i]} << (8 * i));
    }
  }
  return static_cast<Int>(bits);
}

// The same at a byte position of a larger image.
template <typename Int>
void PutLEAt(std::span<std::uint8_t> image, std::size_t at, Int value) {
  PutLE<Int>(std::span<std::uint8_t, sizeof(Int)>(image.data() + at, sizeof(Int)), value);
}
template <typename Int>
Int GetLEAt(std::span<const std::uint8_t> image, std::size_t at) {
  return GetLE<Int>(std::span<const std::uint8_t, sizeof(Int)>(image.data() + at, sizeof(Int)));
}

}  // namespace files
