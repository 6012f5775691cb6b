// One key from the keyboard: an ordinary key's character code, or an extended key's scan code.
// The backend hands an extended key over as two codes (0, then the scan code); the console
// reads both into one Key, so no screen ever sees the pair.
#pragma once

namespace platform {

struct Key {
  int code = 0;  // the character code, or the scan code of an extended key
  bool extended = false;

  static constexpr Key Ordinary(int code) { return {code, false}; }
  static constexpr Key Extended(int scan_code) { return {scan_code, true}; }

  // The ordinary key of this code (an extended key never is one).
  constexpr bool Is(int ordinary_code) const { return !extended && code == ordinary_code; }
  bool operator==(const Key&) const = default;
};

}  // namespace platform
