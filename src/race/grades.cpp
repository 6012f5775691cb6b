/*
 * Validity and class both come from one linear, exact-match search of a constant table.
 */
#include "race/grades.h"

#include <array>

namespace race {

namespace {

// Keep the size equal to the number of entries: a spare element would hold an empty text, and Find
// would then accept an empty grade.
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

const Grade* Find(std::string_view grade) {
  for (const Grade& entry : kGrades) {
    if (entry.text == grade) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const Grade> Grades() { return kGrades; }

bool IsValidGrade(std::string_view grade) { return Find(grade) != nullptr; }

std::int16_t GradeClass(std::string_view grade) {
  const Grade* found = Find(grade);
  // 0 is also the class of "E" and "1" to "9", so only IsValidGrade tells an unknown text apart.
  return found != nullptr ? found->grade_class : 0;
}

}  // namespace race
