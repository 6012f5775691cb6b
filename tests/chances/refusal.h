// A refusal expected of the code under test: it throws, and its message says why in the words
// asked for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace chances_testing {

template <typename Error, typename Work>
void ExpectRefusal(Work&& work, std::string_view message) {
  try {
    work();
    ADD_FAILURE() << "not refused; expected: " << message;
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
  }
}

}  // namespace chances_testing
