/*
 * Converts a running day number into a calendar date by taking off whole years, then whole months,
 * and formats the result as text.
 */
#include "simulate/calendar.h"

#include "simulate/box_texts.h"

namespace simulate {
namespace {

constexpr int kFirstYear = 2025;

// Every year of the simulated span (2025 to 2099) that divides by 4 is a leap year.
bool IsLeap(int year) { return year % 4 == 0; }

int DaysIn(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

CivilDate DateOfDay(int day) {
  CivilDate date{kFirstYear, 1, 1};
  // Day 400 loses 365 for 2025, leaving 35, then 31 for January, leaving 4: 5 February 2026.
  for (int in_year = IsLeap(date.year) ? 366 : 365; day >= in_year;
       in_year = IsLeap(date.year) ? 366 : 365) {
    day -= in_year;
    ++date.year;
  }
  while (day >= DaysIn(date.month, date.year)) {
    day -= DaysIn(date.month, date.year);
    ++date.month;
  }
  // What remains is the number of full days already past in the month, so the first of a month
  // leaves 0.
  date.day = day + 1;
  return date;
}

std::string DateText(int day) {
  const CivilDate date = DateOfDay(day);
  return TwoDigitText(date.month) + "/" + TwoDigitText(date.day) + "/" +
         TwoDigitText(date.year % 100);
}

std::string MonthYearText(int month, int year) {
  return TwoDigitText(month) + "/" + TwoDigitText(year % 100);
}

}  // namespace simulate
