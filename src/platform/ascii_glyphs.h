// The screen's code page 437 bytes for a terminal that takes no UTF-8.
#pragma once

#include <cstdint>

namespace platform {

// A buffer byte as a character of the terminal's line-drawing set (DEC special graphics,
// selected by ESC ( 0) for lines, corners, shades and a few symbols, else a printable ASCII
// stand-in (the letter without its accent, '#' for a solid block, '*' for anything else). 0x00
// and 0xFF are a blank, as on the screen.
struct AsciiGlyph {
  char character;     // 0x20-0x7E
  bool line_drawing;  // from the line-drawing set
};
AsciiGlyph Cp437ToAscii(std::uint8_t byte);

}  // namespace platform
