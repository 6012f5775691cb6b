// Code page 437, the character set of the screen buffer and of every text in the data files, and
// its Unicode counterparts: the terminal shows each byte as its glyph and reads typed characters
// back into bytes; a card holds the same characters in UTF-8.
#pragma once

#include <cstdint>

// The glyph of a buffer byte. 0x01-0x1F and 0x7F are their CP437 pictures (☺ ... ▼, ⌂), so no
// byte ever yields a control character; 0x00 and 0xFF are a blank (U+0020).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The CP437 byte of a Unicode character, or -1 when there is none. ASCII 0x20-0x7E map to
// themselves, the pictures back to 0x01-0x1F and 0x7F, U+00A0 (no-break space) to 0xFF, and a
// few look-alikes (β, μ, Ω, ∅, ∈) to the CP437 letters drawn for them. Nothing maps to 0x00.
int UnicodeToCp437(char32_t c);
