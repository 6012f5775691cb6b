// The characters of a card: UTF-8 in the file, code page 437 in the race, as the screen shows
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cards {

// The code page 437 byte of a Unicode character, or -1 where it has none: the table the screen
// draws with, handed in so that a card means the characters the screen shows.
using Cp437Of = int (*)(char32_t);
// The Unicode character the screen shows for a code page 437 byte.
using UnicodeOf = char32_t (*)(std::uint8_t);

// The character at `at`, which moves past it; -1 (past one byte) for a byte that does not
// start a well-formed UTF-8 character (overlong forms and surrogates are not).
long NextCharacter(std::string_view utf8, std::size_t& at);

// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

struct CardText {
  std::string cp437;
  std::string refusal;  // empty when decoded
};

// Text of a card value in code page 437; refused when it is not UTF-8, holds a control
// character or a character outside code page 437.
CardText DecodeCardText(std::string_view utf8, Cp437Of cp437_of);

// A value as a report line may show it on a terminal: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 become \xNN, everything else stays as written.
std::string ShownValue(std::string_view raw);

}  // namespace cards
