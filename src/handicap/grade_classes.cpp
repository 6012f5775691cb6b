#include "handicap/grade_classes.h"

#include <array>

namespace {

struct Grade {
  std::string_view text;
  std::int16_t grade_class;
};

// The grades the entry screens accept; every one not of class 0 is listed with its class.
constexpr std::array<Grade, 32> kGrades = {{
    {"SA", 8},
    {"AA", 7},
    {"A", 6}, {"SB", 6}, {"SC", 6}, {"SD", 6}, {"TA", 6},
    {"BB", 5},
    {"B", 4}, {"CC", 4}, {"TB", 4},
    {"C", 3}, {"CJ", 3}, {"DD", 3}, {"TC", 3},
    {"D", 2}, {"J", 2}, {"TD", 2},
    {"M", 1}, {"SM", 1}, {"MG", 1}, {"TM", 1},
    {"E", 0}, {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}, {"7", 0}, {"8", 0},
    {"9", 0},
}};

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

std::int16_t GradeClass(std::string_view grade) {
  for (const Grade& entry : kGrades) {
    if (entry.text == grade) return entry.grade_class;
  }
  return 0;
}

std::int16_t FinishPoints(std::int16_t grade_class, std::int16_t position) {
  if (grade_class < 1 || grade_class >= kClasses || position < 1 || position > kPositions) {
    return 0;
  }
  const auto row = static_cast<std::size_t>(grade_class);
  return kFinishPoints[row][static_cast<std::size_t>(position - 1)];
}
