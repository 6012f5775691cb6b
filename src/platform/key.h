// One key from the keyboard: an ordinary key's character code, or an extended key's scan code,
// or a paste. The backend hands an extended key over as two codes (0, then the scan code) and a
// paste as kPasteCode, its length and its bytes; the console reads each into one Key, so no
// screen ever sees the pieces.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// A paste, bracketed by the terminal, arrives as one unit: kPasteCode, the count n (1 to
// kLongestPaste), then n code page 437 bytes, 0 standing for a character the code page lacks.
// Its line breaks and tabs are bytes like any other, never keys. What a paste holds beyond
// kLongestPaste is left out; no box is nearly that long.
inline constexpr int kPasteCode = -1;
inline constexpr std::size_t kLongestPaste = 255;

struct Key {
  int code = 0;  // the character code, or the scan code of an extended key; kPasteCode
  bool extended = false;
  std::string_view pasted{};  // a paste's bytes, valid until the next key is read

  static constexpr Key Ordinary(int code) { return {code, false}; }
  static constexpr Key Extended(int scan_code) { return {scan_code, true}; }
  static constexpr Key Paste(std::string_view bytes) { return {kPasteCode, false, bytes}; }

  // The ordinary key of this code (an extended key or a paste never is one).
  constexpr bool IsPaste() const { return code == kPasteCode && !extended; }
  constexpr bool Is(int ordinary_code) const {
    return !extended && !IsPaste() && code == ordinary_code;
  }
  bool operator==(const Key&) const = default;
};

}  // namespace platform
