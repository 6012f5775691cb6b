// The length-prefixed text: cutting, the raw storage image, comparisons.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace {

// The image has N + 1 bytes because the length takes the first one, ahead of the N characters of
// the capacity.
template <std::size_t N>
std::array<std::uint8_t, N + 1> Image(const Text<N>& text) {
  std::array<std::uint8_t, N + 1> bytes{};
  text.Encode(bytes);
  return bytes;
}

TEST(TextTest, AFreshTextIsAllZeroBytes) {
  const Text<5> text;
  EXPECT_EQ(Image(text), (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.str(), "");
}

TEST(TextTest, ALongerValueKeepsItsFirstCharacters) {
  Text<4> text = "ABCDEFG";
  EXPECT_EQ(text.str(), "ABCD");
  text = std::string("xy");
  EXPECT_EQ(text.size(), 2u);
  const std::string back = text;
  EXPECT_EQ(back, "xy");

  // Between capacities: a wider text is cut, a narrower one fits whole.
  const Text<2> narrow = Text<17>("TRACK");
  EXPECT_EQ(narrow, "TR");
  const Text<17> wide = narrow;
  EXPECT_EQ(wide, "TR");
}

TEST(TextTest, BytesAfterTheLengthStayAsTheyStand) {
  Text<5> text = "ABCDE";
  // Assignment writes the new length and two characters and clears nothing behind them, so C, D
  // and E of the earlier value survive in the image.
  text = "xy";
  EXPECT_EQ(Image(text), (std::array<std::uint8_t, 6>{2, 'x', 'y', 'C', 'D', 'E'}));
}

TEST(TextTest, DecodeKeepsTheRawBytesAndCutsALengthAboveTheCapacity) {
  struct Case {
    std::uint8_t stored_length;
    std::string value;
  };
  // The capacity is 3, so the stored lengths 4 and 255 both read back as three characters.
  const Case cases[] = {{0, ""}, {2, "ab"}, {3, "abc"}, {4, "abc"}, {255, "abc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.stored_length));
    const std::array<std::uint8_t, 4> stored{c.stored_length, 'a', 'b', 'c'};
    Text<3> text;
    text.Decode(stored);
    EXPECT_EQ(text.str(), c.value);
    const std::array<std::uint8_t, 4> again = Image(text);
    // Encoding writes the cut length, not the one that was stored: 255 comes back as 3. The three
    // characters return unchanged even for length 0.
    EXPECT_EQ(again[0], c.value.size());
    EXPECT_EQ(std::string(again.begin() + 1, again.end()), "abc");
  }
}

TEST(TextTest, ComparesOnlyTheSignificantCharactersAsUnsignedBytes) {
  Text<5> left = "ABCDE";
  left = "AB";
  const Text<5> right = "AB";
  EXPECT_EQ(left, right);  // the bytes after the length differ
  EXPECT_EQ(left, "AB");
  EXPECT_NE(left, "ABC");
  EXPECT_LT(Text<5>("AB"), Text<5>("ABC"));
  // The second character decides here, B before C, although ABZ is longer.
  EXPECT_LT(Text<5>("ABZ"), Text<5>("AC"));
  // As a signed char, 0x80 would be negative and sort before z.
  EXPECT_LT(Text<5>("z"), Text<5>("\x80"));  // code page 437 letters sort after ASCII
  EXPECT_GT(Text<5>("\xE1"), "Z");
}

}  // namespace
