// How much a finish is worth in the grade it was run in: a class (from the grade table) with a
// finishing position gives points 0..8.
#pragma once

#include <cstdint>

#include "race/grades.h"

namespace handicap {

// Points for finishing `position` in a race of class `grade_class`; 0 outside classes 1..8 and
// positions 1..8.
std::int16_t FinishPoints(std::int16_t grade_class, std::int16_t position);

}  // namespace handicap
