// The kind byte of a field, naming its editor, and the key code an edit hands back to the
// screen. The codes are not in key order; the screens compare against these numbers.
#pragma once

#include <cstdint>

enum FieldKind : std::uint8_t {
  KindDecimal2 = 0,   // "00.00"
  KindText = 1,       // any other kind value edits as text too
  KindDate = 2,       // "00/00/00", MMDDYY
  KindDecimal1 = 3,   // "00.0"
  KindMonthYear = 4,  // "00/00", MMYY
  KindDigits = 5,
  KindLetters = 6,
};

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
