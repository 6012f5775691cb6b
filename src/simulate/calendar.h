// The simulated days: a day number counts days from 1 January 2025, and turns into the date
// texts the boxes hold.
#pragma once

#include <string>

namespace simulate {

struct CivilDate {
  int year = 0;  // in full: 2026
  int month = 0;
  int day = 0;
};

// Day 0 is 1 January 2025; `day` is not negative.
CivilDate DateOfDay(int day);
// "MM/DD/YY".
std::string DateText(int day);
// "MM/YY".
std::string MonthYearText(int month, int year);

}  // namespace simulate
