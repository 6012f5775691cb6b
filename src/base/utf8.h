// UTF-8, the one codec of the programs: cards are read and written in it, and the terminal is
// written to and typed at in it. Only well-formed characters decode: no overlong form, no
// surrogate, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Character {
  enum class Kind {
    kCharacter,   // `character`, from the first `length` bytes
    kInvalid,     // the first `length` bytes are no character: pass over them
    kIncomplete,  // the bytes end inside a character that may still be completed
  };
  Kind kind;
  char32_t character;  // for kCharacter
  std::size_t length;
};

// The character at the start of `bytes` (which is not empty). An invalid sequence is the bytes
// up to the one that cannot continue it, so decoding goes on at that byte.
Utf8Character FirstUtf8Character(std::string_view bytes);

// Appends the UTF-8 of `c`; a surrogate or a value past U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
