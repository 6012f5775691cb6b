// The one grade table: what the entry screens accept as a grade and the class the rating gives
// it can never disagree.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "race/grades.h"

namespace {

TEST(Grades, EveryGradeThatCanBeTypedIsAcceptedExactlyWhenItHasAClassRow) {
  std::map<std::string, int> table;
  for (const race::Grade& grade : race::Grades()) table.emplace(grade.text, grade.grade_class);
  ASSERT_EQ(table.size(), race::Grades().size()) << "a grade is listed twice";

  // A GD or GRADE box takes blank to "z", one or two characters.
  std::string typed;
  for (int first = ' '; first <= 'z'; ++first) {
    for (int second = ' ' - 1; second <= 'z'; ++second) {
      typed.assign(1, static_cast<char>(first));
      if (second >= ' ') typed.push_back(static_cast<char>(second));
      const auto row = table.find(typed);
      const bool listed = row != table.end();
      ASSERT_EQ(race::IsValidGrade(typed), listed) << "'" << typed << "'";
      ASSERT_EQ(race::GradeClass(typed), listed ? row->second : 0) << "'" << typed << "'";
    }
  }
  // Every class 0..8 has a grade; "CJ" is one of class 3.
  for (int grade_class = 0; grade_class <= 8; ++grade_class) {
    bool found = false;
    for (const auto& [text, listed_class] : table) found |= listed_class == grade_class;
    EXPECT_TRUE(found) << "class " << grade_class;
  }
  EXPECT_TRUE(race::IsValidGrade("CJ"));
  EXPECT_EQ(race::GradeClass("CJ"), 3);
}

}  // namespace
