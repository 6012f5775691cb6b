// Day numbers of MM/DD/YY texts and the days between two of them.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/dates.h"
#include "base/text.h"

namespace {

// Checks day numbers and day differences against fixed tables, then with date fields as Text<8>.
// The cases sit where the arithmetic turns: the century window, a leap day and the blank date.
// Each table case is traced by its text, so a failure names its dates.
TEST(DatesTest, DayNumberIsTheJulianDayWithTheCenturyWindow) {
  struct Case {
    const char* date;
    std::int32_t day;
  };
  const Case cases[] = {
      {"01/01/00", 2451545},  // 1 January 2000
      {"12/31/99", 2451544},
      {"02/28/92", 2448681},
      {"03/01/92", 2448683},  // 1992 is a leap year
      {"12/31/20", 2459215},  // still 20YY
      {"01/01/21", 2422691},  // already 19YY
      {"00/00/00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DayNumber(c.date), c.day);
  }
}

TEST(DatesTest, DaysBetweenIsTheSameInEitherOrderAndZeroForABlankDate) {
  struct Case {
    const char* first;
    const char* second;
    std::int32_t days;
  };
  // The window makes 12/31/20 day 2459215 but 01/01/21 day 2422691, which are 36524 apart. A blank
  // date is day 0, yet its difference must be 0 and not 2451545.
  const Case cases[] = {
      {"01/01/00", "12/31/99", 1},
      {"02/28/92", "03/01/92", 2},
      {"12/31/20", "01/01/21", 36524},
      {"05/05/95", "05/05/95", 0},
      {"00/00/00", "01/01/00", 0},
      {"00/00/00", "00/00/00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    EXPECT_EQ(DaysBetween(c.first, c.second), c.days);
    EXPECT_EQ(DaysBetween(c.second, c.first), c.days);
  }
}

TEST(DatesTest, TakesTheTextOfADateField) {
  const Text<8> race_date = "07/04/96";
  const Text<8> last_run = "06/20/96";
  EXPECT_EQ(DaysBetween(race_date, last_run), 14);
}

}  // namespace
