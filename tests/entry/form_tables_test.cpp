// The numbering of the entry forms' tables of boxes.
#include <gtest/gtest.h>

#include <string>

#include "entry/form_tables.h"

namespace {

TEST(FormTablesTest, ItemsAreNumberedRowByRowFromOne) {
  struct Case {
    int row, column, item;
  };
  const Case dog_cases[] = {{1, 1, 1}, {1, 10, 10}, {2, 1, 11}, {9, 10, 90}};
  for (const Case& c : dog_cases) {
    SCOPED_TRACE("dog " + std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(DogFieldItem(c.row, c.column), c.item);
  }
  const Case pp_cases[] = {{1, 1, 1}, {1, 19, 19}, {2, 1, 20}, {6, 19, 114}};
  for (const Case& c : pp_cases) {
    SCOPED_TRACE("pp " + std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(PPFieldItem(c.row, c.column), c.item);
  }
  // Until the screens are built.
  EXPECT_EQ(RaceFields[1], nullptr);
  // Items 8, 90 and 114 are checked as well as 1, so the slots exist but stay null while no form
  // is built.
  EXPECT_EQ(RaceFields[8], nullptr);
  EXPECT_EQ(DogFields[90], nullptr);
  EXPECT_EQ(PPFields[114], nullptr);
}

}  // namespace
