// The grades of a race: the only texts the race info and past-performance screens accept as a
// grade, each with its class 0..8 in the rating. One table serves both, so they cannot drift.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace race {

struct Grade {
  std::string_view text;
  std::int16_t grade_class;
};

// Every grade, best class first.
std::span<const Grade> Grades();

// The whole text, exactly (case included).
bool IsValidGrade(std::string_view grade);
// The class of a grade text; 0 for any other text.
std::int16_t GradeClass(std::string_view grade);

}  // namespace race
