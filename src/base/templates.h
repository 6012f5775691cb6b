// The blank values of the four template kinds: what Backspace and the clearing put into a box.
#pragma once

#include <string_view>

inline constexpr std::string_view kBlankDecimal2 = "00.00";
inline constexpr std::string_view kBlankDecimal1 = "00.0";
inline constexpr std::string_view kBlankDate = "00/00/00";
inline constexpr std::string_view kBlankMonthYear = "00/00";
