/*
 * Runs a table of texts through platform::ParseEscapeDelay: plain digits from 0 to 60000 give a
 * delay, with 0 raised to 1, and the signs, spaces, units, fractions, larger numbers, empty and
 * null texts give nullopt.
 */
#include "platform/terminal_environment.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseEscapeDelay, WholeMillisecondsOnly) {
  struct Case {
    const char* text;
    std::optional<int> delay;
  };
  const Case cases[] = {
      {"10", 10},          {"300", 300},          {"1000", 1000}, {"60000", 60000},
      {"0", 1},            {nullptr, std::nullopt}, {"", std::nullopt},
      {"-5", std::nullopt}, {"+5", std::nullopt},  {"10ms", std::nullopt},
      {" 10", std::nullopt}, {"1.5", std::nullopt}, {"60001", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is undefined, so the null case prints a word instead.
    EXPECT_EQ(platform::ParseEscapeDelay(c.text), c.delay) << (c.text ? c.text : "(unset)");
  }
}

}  // namespace
