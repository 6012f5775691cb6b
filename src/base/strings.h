// The string helpers the screens and the rating cut and pad their texts with, counted in
// characters from 1 as the screens count columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The first n characters (all of a shorter text; none for n < 1).
std::string LeftStr(std::string_view text, int n);
// The last n characters.
std::string RightStr(std::string_view text, int n);
// count characters from character start (1-based; a start below 1 counts as 1).
std::string MidStr(std::string_view text, int start, int count);
// n blanks, at most 255.
std::string Spaces(std::int16_t n);
