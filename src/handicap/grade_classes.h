// How much a finish is worth in the grade it was run in: a grade text gives a class 0..8, and a
// class with a finishing position gives points 0..8.
#pragma once

#include <cstdint>
#include <string_view>

// The class of a grade text, compared whole and exactly (case included); 0 for any other text.
std::int16_t GradeClass(std::string_view grade);
// Points for finishing `position` in a race of class `grade_class`; 0 outside classes 1..8 and
// positions 1..8.
std::int16_t FinishPoints(std::int16_t grade_class, std::int16_t position);
