// A headless console with the toolkit started and the image store ready, as both programs have
// it before their first form appears.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"

namespace fields_testing {

inline constexpr std::uint8_t Attr(int foreground, int background) {
  return static_cast<std::uint8_t>(foreground + 16 * background);
}

class FieldsTest : public ::testing::Test {
 protected:
  testing_support::HeadlessSession session;
  testing_support::StartedToolkit toolkit;

  void Keys(const std::vector<int>& codes) { session.Keys(codes); }
  int Beeps() const { return session.Beeps(); }
  std::vector<std::uint8_t> Screen() const { return session.Screen(); }
  void PaintPattern() { session.PaintPattern(); }
  // Every cell of the rectangle holds a blank in `attribute`.
  ::testing::AssertionResult BlankRectangle(int x1, int y1, int x2, int y2,
                                            std::uint8_t attribute) const {
    for (int row = y1; row <= y2; ++row) {
      for (int column = x1; column <= x2; ++column) {
        if (session.CharAt(column, row) != ' ' || session.AttrAt(column, row) != attribute) {
          return ::testing::AssertionFailure()
                 << "cell (" << column << ", " << row << ") holds "
                 << int(session.CharAt(column, row)) << " in "
                 << int(session.AttrAt(column, row));
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

}  // namespace fields_testing
