#include "simulate/calendar.h"

#include "simulate/box_texts.h"

namespace simulate {
namespace {

// Day 0, 1 January 2025, counted from 1 March of year 0, where the leap day ends a year.
constexpr int kDaysBeforeFirst = 739557;

}  // namespace

// The days of the proleptic Gregorian calendar counted in eras of 400 years from 1 March of
// year 0, turned back into a year, a month and a day.
CivilDate DateOfDay(int day) {
  const int count = day + kDaysBeforeFirst;
  const int era = count / 146097;
  const int day_of_era = count - era * 146097;
  const int year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int month_from_march = (5 * day_of_year + 2) / 153;
  CivilDate date;
  date.day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  date.month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

std::string DateText(int day) {
  const CivilDate date = DateOfDay(day);
  const int year = date.year % 100;
  return {static_cast<char>('0' + date.month / 10), static_cast<char>('0' + date.month % 10), '/',
          static_cast<char>('0' + date.day / 10),   static_cast<char>('0' + date.day % 10),   '/',
          static_cast<char>('0' + year / 10),       static_cast<char>('0' + year % 10)};
}

std::string MonthYearText(int month, int year) {
  return TwoDigitText(month).str() + "/" + TwoDigitText(year % 100).str();
}

}  // namespace simulate
