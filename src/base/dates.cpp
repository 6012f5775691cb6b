/*
 * Turns MM/DD/YY texts into day numbers that can be subtracted, and checks entered dates. The
 * parts are cut out by column and read through IntegerValue, so a part that is not a number counts
 * as 0. The day arithmetic does not run the checks itself.
 */
#include "base/dates.h"

#include "base/number_text.h"
#include "base/strings.h"


std::int32_t DayNumber(std::string_view date) {
  if (date == kBlankDate) return 0;
  const std::int32_t m = IntegerValue(MidStr(date, 1, 2));
  const std::int32_t d = IntegerValue(MidStr(date, 4, 2));
  std::int32_t y = IntegerValue(RightStr(date, 2));
  y += (y >= 21 && y <= 99) ? 1900 : 2000;
  // Fliegel and Van Flandern; C++ division truncates towards zero, so a is -1 for January and
  // February and 0 otherwise.
  const std::int32_t a = (m - 14) / 12;
  // For 01/01/00 the year is 2000 and a is -1, and 1 - 32075 + 2483334 + 336 - 51 gives 2451545.
  return d - 32075 + (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 -
         (3 * ((y + 4900 + a) / 100)) / 4;
}

std::int32_t DaysBetween(std::string_view first, std::string_view second) {
  // A blank date has day number 0, so subtracting it would give a gap of millions of days.
  if (first == kBlankDate || second == kBlankDate) return 0;
  const std::int32_t difference = DayNumber(first) - DayNumber(second);
  return difference < 0 ? -difference : difference;
}

bool IsValidDate(std::string_view date) {
  const std::int32_t m = IntegerValue(MidStr(date, 1, 2));
  const std::int32_t d = IntegerValue(MidStr(date, 4, 2));
  const std::int32_t y = IntegerValue(MidStr(date, 7, 2));
  if (m == 0 && d == 0 && y == 0) return true;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 0 || y > 99) return false;
  if ((m == 4 || m == 6 || m == 9 || m == 11) && d > 30) return false;
  if (m == 2 && d > 29) return false;
  if (y % 4 != 0 && m == 2 && d > 28) return false;
  return true;
}

bool IsValidMonthYear(std::string_view month_year) {
  const std::int32_t m = IntegerValue(MidStr(month_year, 1, 2));
  const std::int32_t y = IntegerValue(MidStr(month_year, 4, 2));
  if (m == 0 && y == 0) return true;
  return m >= 1 && m <= 12 && y >= 0 && y <= 99;
}
