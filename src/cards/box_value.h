// What a box of the entry screens would hold had the user typed a card's value into it. A value
// the box could not have taken is refused with a message, never cut or mended.
#pragma once

#include <string>
#include <string_view>

#include "cards/card_text.h"

namespace cards {

enum class BoxChars {
  Digits,     // "0".."9"
  Letters,    // "a".."z", "A".."Z"
  Printable,  // blank (32) to "z" (122)
};

// The check a box makes on its value when the edit ends, and the message of its alert.
struct BoxCheck {
  bool (*valid)(std::string_view value);
  std::string_view message;
};

struct BoxShape {
  BoxChars chars = BoxChars::Printable;
  bool capitals = false;            // small letters become capitals
  int capacity = 0;                 // characters it holds; a template's length
  std::string_view template_text;   // "00.00", "00.0", "00/00/00", "00/00"; empty: typed text
  const BoxCheck* check = nullptr;  // none: every value it can hold is valid
};

struct BoxValue {
  std::string text;     // code page 437, as the box holds it
  std::string refusal;  // empty when accepted
  bool accepted() const { return refusal.empty(); }
};

// What the box holds when nothing was typed: its template, or blanks filling its capacity.
std::string BlankValue(const BoxShape& box);

// `value` (code page 437) typed into the box. Empty gives the blank value. A template box
// takes its digits shifted in from the right ("2985" into 00.00 is 29.85), a number with a
// point written into it ("9.8" is 09.80), or for a date its parts between slashes ("1/2/26").
BoxValue TypeIntoBox(const BoxShape& box, std::string_view value);

// A card's value (UTF-8) as the box would hold it.
BoxValue CardValue(const BoxShape& box, std::string_view utf8, Cp437Of cp437_of);
// The same, the box's text left in `text` (true) or the refusal in `refusal` (false): the
// strings keep their memory from value to value, so that a value taken allocates nothing.
bool TypeCardValue(const BoxShape& box, std::string_view utf8, Cp437Of cp437_of,
                   std::string& text, std::string& refusal);

}  // namespace cards
