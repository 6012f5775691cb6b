// The simulation's own pieces where a fault would not show in a short run: the calendar across
// years and leap days, read back as the date boxes read them; e to a power without the
// library's exp; and the dogs' names.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/dates.h"
#include "simulate/calendar.h"
#include "simulate/dog_names.h"
#include "simulate/portable_exp.h"

namespace {

TEST(SimulatedCalendar, DaysRunOnAcrossMonthsYearsAndLeapDays) {
  const struct {
    int day;
    const char* date;
  } cases[] = {{0, "01/01/25"},   {364, "12/31/25"},  {365, "01/01/26"},  {368, "01/04/26"},
               {1153, "02/28/28"}, {1154, "02/29/28"}, {1155, "03/01/28"}, {1460, "12/31/28"},
               {1461, "01/01/29"}};
  for (const auto& c : cases) EXPECT_EQ(simulate::DateText(c.day), c.date) << c.day;
  // Every day a run of the most races can reach, as the date boxes read it: valid, and the
  // next day one later.
  for (int day = 250; day < 3700; ++day) {
    const std::string date = simulate::DateText(day);
    ASSERT_TRUE(IsValidDate(date)) << date;
    ASSERT_EQ(DayNumber(simulate::DateText(day + 1)) - DayNumber(date), 1) << date;
  }
  EXPECT_EQ(simulate::MonthYearText(3, 2023), "03/23");
}

TEST(PortableExp, AgreesWithTheLibrarysExpToTheLastFewBits) {
  for (double x = -60; x <= 60; x += 0.37) {
    EXPECT_NEAR(simulate::PortableExp(x) / std::exp(x), 1.0, 1e-14) << x;
  }
  EXPECT_EQ(simulate::PortableExp(0), 1.0);
}

TEST(DogNames, EveryOneOfTheFirst32768IsItsOwnAndFitsTheNameBox) {
  std::set<std::string> names;
  for (long index = 0; index < 32768; ++index) {
    const std::string name = simulate::DogName(index);
    ASSERT_LE(name.size(), 17u) << name;
    ASSERT_TRUE(names.insert(name).second) << index << " " << name;
  }
}

}  // namespace
