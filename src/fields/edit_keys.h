// The key code an edit hands back to the screen. The codes are not in key order; the screens
// compare against these numbers. A field's kind (FieldKind) is its text's kind in the schemas.
#pragma once

#include <cstdint>

#include "base/field_kinds.h"

enum EditKey : std::int16_t {
  KeyFilled = 0,  // the field took its last allowed character
  KeyUp = 1,
  KeyDown = 2,
  KeyLeft = 3,
  KeyRight = 4,
  KeyHome = 5,
  KeyEnd = 6,
  KeyPgUp = 7,
  KeyPgDn = 8,
  KeyF6 = 9,
  KeyF10 = 10,
  KeyCtrlF10 = 11,
  KeyF1 = 12,
  KeyEnter = 13,
  KeyF7 = 14,
  KeyF2 = 15,
  KeyF3 = 16,
  KeyF4 = 17,
  KeyF5 = 18,
  KeyF8 = 19,
  KeyF9 = 20,
  KeyShiftF7 = 21,
  KeyCtrlF8 = 22,
  KeyOther = 99,  // any other extended key
};

// The code of an extended key from its PC scan code; KeyOther for a key not in the table.
EditKey EditKeyForScan(int scan_code);
