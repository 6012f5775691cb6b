/*
 * Looks up the points for a finish by class and position in a fixed table, where a higher class
 * never pays less for the same place.
 */
#include "handicap/grade_classes.h"

#include <array>

namespace handicap {

namespace {

constexpr int kClasses = 9;
constexpr int kPositions = 8;

// Points by class (rows 0..8) and finishing position (1st..8th).
constexpr std::array<std::array<std::int16_t, kPositions>, kClasses> kFinishPoints = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {4, 3, 2, 1, 0, 0, 0, 0},
    {5, 4, 3, 2, 1, 0, 0, 0},
    {6, 5, 4, 3, 2, 1, 0, 0},
    {7, 6, 5, 4, 3, 2, 1, 0},
    {7, 6, 5, 4, 3, 2, 1, 0},
    {8, 7, 6, 5, 4, 3, 2, 1},
    {8, 7, 6, 5, 4, 3, 2, 1},
    {8, 7, 6, 5, 4, 3, 2, 1},
}};

}  // namespace

std::int16_t FinishPoints(std::int16_t grade_class, std::int16_t position) {
  // Class 0 and values outside the table earn 0 before any indexing. Positions count from 1: class
  // 3 finishing 2nd reads row 3, column 1, which is 5.
  if (grade_class < 1 || grade_class >= kClasses || position < 1 || position > kPositions) {
    return 0;
  }
  const auto row = static_cast<std::size_t>(grade_class);
  return kFinishPoints[row][static_cast<std::size_t>(position - 1)];
}

}  // namespace handicap
