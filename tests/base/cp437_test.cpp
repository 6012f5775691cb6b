/*
 * Checks the two directions of the CP437 mapping against each other and against known glyphs.
 * Cp437ToUnicode gives a character for each byte, while UnicodeToCp437 returns an int so that -1
 * can mean no byte. The directions are not exact inverses: bytes 0x00 and 0xFF both decode to a
 * space, which encodes as 0x20.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Cp437Test, EveryByteRoundTripsThroughUnicode) {
  for (int byte = 0x01; byte <= 0xFE; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte);
  }
}

TEST(Cp437Test, NulAndFfAreBlank) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U' ');
}

TEST(Cp437Test, NoByteIsAControlCharacter) {
  std::set<char32_t> seen;
  for (int byte = 0x00; byte <= 0xFF; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_GE(c, U' ');
    EXPECT_FALSE(c >= 0x7F && c <= 0x9F);
    // Both of these decode to the space that 0x20 already gives, so inserting them would count as
    // duplicates.
    if (byte != 0x00 && byte != 0xFF) {
      EXPECT_TRUE(seen.insert(c).second) << "a second byte";
    }
  }
}

TEST(Cp437Test, KnownGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(0x01), U'☺');
  EXPECT_EQ(Cp437ToUnicode(0x0D), U'♪');
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'▼');
  EXPECT_EQ(Cp437ToUnicode(0x41), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'⌂');
  EXPECT_EQ(Cp437ToUnicode(0x80), U'Ç');
  EXPECT_EQ(Cp437ToUnicode(0x82), U'é');
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'│');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'╔');
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'█');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'ß');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'■');
}

TEST(Cp437Test, Inverse) {
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(UnicodeToCp437(c), static_cast<int>(c));
  EXPECT_EQ(UnicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(UnicodeToCp437(U'═'), 0xCD);
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
  // Two characters share a byte here: 0xE1 decodes to ß, yet β encodes to it as well.
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\t'), -1);
  EXPECT_EQ(UnicodeToCp437(0x7F), -1);
  EXPECT_EQ(UnicodeToCp437(0x110000), -1);
}

TEST(Cp437Test, NothingMapsToNul) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // FAIL returns from the test, so only the first offending code point is reported.
    if (UnicodeToCp437(c) == 0) FAIL() << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
