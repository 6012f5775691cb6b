// Grade classes and the points a finishing position earns in each class.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "handicap/grade_classes.h"

namespace {

TEST(GradeClassTest, EveryGradeHasItsClass) {
  struct Case {
    const char* grade;
    int grade_class;
  };
  // The class cannot be worked out from the letters: SA is 8 and AA 7, but SB, SC and SD equal A
  // at 6. E and the digits give 0, the same as an unknown text.
  const Case cases[] = {
      {"SA", 8}, {"AA", 7}, {"A", 6},  {"SB", 6}, {"SC", 6}, {"SD", 6}, {"TA", 6}, {"BB", 5},
      {"B", 4},  {"CC", 4}, {"TB", 4}, {"C", 3},  {"CJ", 3}, {"DD", 3}, {"TC", 3}, {"D", 2},
      {"J", 2},  {"TD", 2}, {"M", 1},  {"SM", 1}, {"MG", 1}, {"TM", 1}, {"E", 0},  {"1", 0},
      {"2", 0},  {"3", 0},  {"4", 0},  {"5", 0},  {"6", 0},  {"7", 0},  {"8", 0},  {"9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(race::GradeClass(c.grade), c.grade_class) << c.grade;
}

// There is no trimming, case folding or prefix match: an A with a blank or in lower case gives 0
// instead of 6, and SAA is not read as SA.
TEST(GradeClassTest, OnlyTheWholeTextInItsOwnCaseMatches) {
  const std::string others[] = {" A", "A ", "a", "sa", "Aa", "AAA", "SAA", "S", "T",
                                "",   "  ", " ", "0",  "10", "*",  std::string(255, 'A')};
  for (const std::string& grade : others)
    EXPECT_EQ(race::GradeClass(grade), 0) << '"' << grade << '"';
}

// Points fall by one per position until they reach 0: class 3 pays 6 for 1st, 1 for 6th and
// nothing for 7th.
TEST(FinishPointsTest, EachClassPaysItsTopPositions) {
  // Positions 1st..8th by class 0..8.
  constexpr std::array<std::array<int, 8>, 9> kPoints = {{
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
  for (std::int16_t grade_class = 0; grade_class <= 8; ++grade_class) {
    for (std::int16_t position = 1; position <= 8; ++position) {
      EXPECT_EQ(handicap::FinishPoints(grade_class, position), kPoints[grade_class][position - 1])
          << "class " << grade_class << ", position " << position;
    }
  }
}

TEST(FinishPointsTest, PositionsAndClassesOutsideTheTablePayNothing) {
  // Valid classes are included, so a bad position has to be refused on its own account.
  for (std::int16_t grade_class = -1; grade_class <= 10; ++grade_class) {
    for (const std::int16_t position : {-1, 0, 9, 10, 32767}) {
      EXPECT_EQ(handicap::FinishPoints(grade_class, position), 0)
          << "class " << grade_class << ", position " << position;
    }
  }
  // First place pays in each class from 1 to 8, so it would expose a class wrongly let through.
  // The outermost values are the limits of int16_t.
  for (const std::int16_t grade_class : {-32768, -1, 9, 10, 32767}) {
    EXPECT_EQ(handicap::FinishPoints(grade_class, 1), 0) << "class " << grade_class;
  }
}

}  // namespace
