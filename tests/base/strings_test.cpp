// The string helpers: cutting and padding counted from 1.
#include <gtest/gtest.h>

#include <string>

#include "base/strings.h"

namespace {

// Compares the cutting and padding helpers with expected texts, mostly at their edges: counts of
// zero or less, counts longer than the text, and starts outside it. Each result is computed as the
// table is built and compared afterwards under its name.
TEST(StringHelpers, CutAndPadAsTheScreensExpect) {
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  };
  // A start of 0 acts as 1, and a cut past the end returns what is left.
  const Case cases[] = {
      {"LeftStr 3 of abcde", LeftStr("abcde", 3), "abc"},
      {"LeftStr 9 of abc", LeftStr("abc", 9), "abc"},
      {"LeftStr 0", LeftStr("abc", 0), ""},
      {"LeftStr -2", LeftStr("abc", -2), ""},
      {"RightStr 5 of abc", RightStr("abc", 5), "abc"},
      {"RightStr 2 of abc", RightStr("abc", 2), "bc"},
      {"RightStr 0", RightStr("abc", 0), ""},
      {"MidStr 4,5 of abcde", MidStr("abcde", 4, 5), "de"},
      {"MidStr 0,2 of abcde", MidStr("abcde", 0, 2), "ab"},
      {"MidStr 6 of abcde", MidStr("abcde", 6, 1), ""},
      {"MidStr 5,1 of abcde", MidStr("abcde", 5, 1), "e"},
      {"MidStr count 0", MidStr("abcde", 2, 0), ""},
      {"Spaces 3", Spaces(3), "   "},
      {"Spaces 0", Spaces(0), ""},
      {"Spaces -3", Spaces(-3), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // Padding stops at 255 characters, however many are asked for.
  EXPECT_EQ(Spaces(1000).size(), 255u);
}

}  // namespace
