// Numbers read from entered texts, as every screen and the rating read them: leading blanks are
// skipped and the rest must be a number in full; a blank or non-numeric text reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

// A whole number ("12", " -3"); 0 for anything else, and for a number too large to hold.
std::int32_t IntegerValue(std::string_view text);
// A whole number or a real in fixed notation ("31.62", "5", ".5"); 0 for anything else.
double DecimalValue(std::string_view text);
