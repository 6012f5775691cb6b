// Dates as the MM/DD/YY texts of the date fields, and month/year values as MM/YY. Two-digit
// years 21..99 are 19YY, 00..20 are 20YY.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/field_kinds.h"

// The Julian Day Number of the date; 0 for the blank date. No check is made.
std::int32_t DayNumber(std::string_view date);
// Days between two dates in either order; 0 when either is the blank date.
std::int32_t DaysBetween(std::string_view first, std::string_view second);

// The blank value counts as valid. Every year whose two digits are a multiple of 4 is a leap
// year, 00 included.
bool IsValidDate(std::string_view date);
bool IsValidMonthYear(std::string_view month_year);

// The alerts of the date boxes' own check, made as the edit ends.
inline constexpr std::array<std::string_view, 3> kDateAlert = {
    "INVALID date.", "ANY KEY to continue...", "*****"};
inline constexpr std::array<std::string_view, 3> kMonthYearAlert = {
    "INVALID date.", "Enter mo/yr only.", "ANY KEY to continue..."};
