// Code page 437, the character set of the screen buffer, and its Unicode counterparts: the
// terminal backend writes each buffer byte as the UTF-8 of its glyph, and the key decoder turns
// UTF-8 input back into the byte.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The glyph of a buffer byte. 0x01-0x1F and 0x7F are their CP437 pictures (☺ ... ▼, ⌂), so no
// byte ever yields a control character; 0x00 and 0xFF are a blank (U+0020).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The CP437 byte of a Unicode character, or -1 when there is none. ASCII 0x20-0x7E map to
// themselves, the pictures back to 0x01-0x1F and 0x7F, U+00A0 (no-break space) to 0xFF, and a
// few look-alikes (β, μ, Ω, ∅, ∈) to the CP437 letters drawn for them. Nothing maps to 0x00.
int UnicodeToCp437(char32_t c);

// A buffer byte for a terminal that takes no UTF-8: a character of the terminal's line-drawing
// set (DEC special graphics, selected by ESC ( 0) for lines, corners, shades and a few symbols,
// else a printable ASCII stand-in (the letter without its accent, '#' for a solid block, '*'
// for anything else). 0x00 and 0xFF are a blank, as on the screen.
struct AsciiGlyph {
  char character;     // 0x20-0x7E
  bool line_drawing;  // from the line-drawing set
};
AsciiGlyph Cp437ToAscii(std::uint8_t byte);

// Appends the UTF-8 encoding of `c`; a surrogate or a value past U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
