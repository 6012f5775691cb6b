/*
 * Keeps one grade text for each class from the grade table and draws a step among them; class 1 is
 * step 0.
 */
#include "simulate/grade_ladder.h"

#include <array>

#include "race/grades.h"

namespace simulate {
namespace {

constexpr int kClasses = 8;

std::array<std::string_view, kClasses> MakeLadder() {
  std::array<std::string_view, kClasses> ladder{};
  for (const race::Grade& grade : race::Grades()) {
    if (grade.grade_class < 1 || grade.grade_class > kClasses) continue;
    std::string_view& step = ladder[static_cast<std::size_t>(grade.grade_class - 1)];
    // Later grades of the same class are passed over; a class without a grade stays empty.
    if (step.empty()) step = grade.text;
  }
  return ladder;
}

}  // namespace

std::span<const std::string_view> GradeLadder() {
  static const std::array<std::string_view, kClasses> ladder = MakeLadder();
  return ladder;
}

int DrawGradeStep(RandomSource& random) {
  // In ladder order, one weight for each class; they sum to 1.
  constexpr double kWeights[kClasses] = {0.08, 0.14, 0.18, 0.18, 0.12, 0.15, 0.10, 0.05};
  return random.Weighted(kWeights);
}

}  // namespace simulate
