// Numbers read from entered texts: blanks first, then a number in full, else 0.
#include <gtest/gtest.h>

#include "base/number_text.h"

namespace {

// Runs the integer and the decimal reader over the same texts, so their differences show side by
// side: "31.62" is 0 to one and 31.62 to the other.
TEST(NumberText, ReadsANumberInFullAfterLeadingBlanksElseZero) {
  struct Case {
    const char* text;
    std::int32_t integer;
    double decimal;
  };
  // A trailing blank spoils "5 ", and a value beyond 32 bits gives 0 instead of being cut off.
  const Case cases[] = {
      {"12", 12, 12},        {"  7", 7, 7},          {"5 ", 0, 0},         {"", 0, 0},
      {"    ", 0, 0},        {"-3", -3, -3},         {"+4", 4, 4},         {"A1", 0, 0},
      {"31.62", 0, 31.62},   {" 00.00", 0, 0},       {".5", 0, 0.5},       {"1e3", 0, 0},
      {"1.2.3", 0, 0},       {"-", 0, 0},            {"99999999999", 0, 99999999999.0},
      {"2147483647", 2147483647, 2147483647.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerValue(c.text), c.integer) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(DecimalValue(c.text), c.decimal) << '"' << c.text << '"';
  }
}

}  // namespace
