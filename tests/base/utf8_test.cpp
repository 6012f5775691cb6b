// The one UTF-8 codec: what decodes, where a broken sequence ends, and every scalar value there
// and back.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using Kind = Utf8Character::Kind;

std::string Hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    char hex[4];
    // Through a signed char, 0xC3 would widen to FFFFFFC3; the cast keeps it at two digits, which
    // with the space and the terminator fill the four bytes.
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

// An invalid read's length says how many bytes to skip: those that could still have begun a
// character, and at least one. For E2 94 1B the length is 2, so the escape byte is left for the
// next read. Input that ends while still well formed is incomplete instead.
TEST(Utf8, FirstCharacterOfWellFormedBrokenAndCutShortBytes) {
  struct Case {
    const char* name;
    std::string_view bytes;
    Kind kind;
    char32_t character;
    std::size_t length;
  };
  // The NUL row gives its length because a view made from a plain literal would stop at the zero
  // byte. Literals such as "\x80" "a" are split because the hex escape would otherwise take the
  // letter as another digit.
  const Case cases[] = {
      {"ASCII", "A!", Kind::kCharacter, U'A', 1},
      {"NUL", std::string_view("\0", 1), Kind::kCharacter, 0, 1},
      {"two bytes", "\xc3\xa9x", Kind::kCharacter, U'é', 2},
      {"three bytes", "\xe2\x94\x80", Kind::kCharacter, U'─', 3},
      {"four bytes", "\xf0\x9f\x98\x80", Kind::kCharacter, U'😀', 4},
      {"the last scalar value", "\xf4\x8f\xbf\xbf", Kind::kCharacter, 0x10FFFF, 4},
      {"lone continuation byte", "\x80" "a", Kind::kInvalid, 0, 1},
      {"never a lead byte", "\xff", Kind::kInvalid, 0, 1},
      {"overlong two bytes", "\xc0\xaf", Kind::kInvalid, 0, 1},
      {"overlong three bytes", "\xe0\x80\xaf", Kind::kInvalid, 0, 1},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", Kind::kInvalid, 0, 1},
      {"surrogate", "\xed\xa0\x80", Kind::kInvalid, 0, 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80", Kind::kInvalid, 0, 1},
      {"lead byte then ASCII", "\xc3" "c", Kind::kInvalid, 0, 1},
      {"broken off at the third byte", "\xe2\x94\x1b[A", Kind::kInvalid, 0, 2},
      {"broken off at the fourth byte", "\xf0\x9f\x98" "a", Kind::kInvalid, 0, 3},
      {"cut short after one byte", "\xe2", Kind::kIncomplete, 0, 1},
      {"cut short after three bytes", "\xf0\x9f\x98", Kind::kIncomplete, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.bytes));
    const Utf8Character read = FirstUtf8Character(c.bytes);
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.length, c.length);
    // The character is compared only for a decoded one; the 0 in the other rows goes unchecked.
    if (c.kind == Kind::kCharacter) {
      EXPECT_EQ(read.character, c.character);
    }
  }
}

TEST(Utf8, EveryScalarValueEncodesAndDecodesBackAlone) {
  std::string out;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c == 0xD800) c = 0xE000;  // surrogates are no characters
    // AppendUtf8 adds to the string, so the previous character has to go first.
    out.clear();
    AppendUtf8(out, c);
    // The last values of one, two and three bytes are 0x7F, 0x7FF and 0xFFFF; é, 0xE9, takes two.
    const std::size_t expected = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    ASSERT_EQ(out.size(), expected) << std::hex << static_cast<unsigned>(c);
    // The stray continuation byte after the character shows that decoding stops at the character's
    // own length.
    const Utf8Character read = FirstUtf8Character(out + "\x80");
    ASSERT_EQ(read.kind, Kind::kCharacter) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(read.character, c);
    ASSERT_EQ(read.length, expected);
    // Any shorter start of it waits for the rest.
    for (std::size_t cut = 1; cut < out.size(); ++cut) {
      ASSERT_EQ(FirstUtf8Character(std::string_view(out).substr(0, cut)).kind, Kind::kIncomplete);
    }
  }
}

TEST(Utf8, WhatIsNoCharacterIsWrittenAsTheReplacementCharacter) {
  // Both ends of the surrogate range and the first value past the last scalar value; each is
  // written as U+FFFD, the bytes EF BF BD.
  for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    AppendUtf8(out, c);
    EXPECT_EQ(out, "\xef\xbf\xbd") << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
