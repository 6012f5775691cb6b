// The seven category figures of hand-computed dogs: adjusted times against the track records,
// the replacements of empty sums and counts, and the rows that take part.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "handicap/category_figures.h"
#include "handicap/printout.h"
#include "support/handicapper_session.h"
#include "support/race_fixture.h"

namespace {

using handicap_testing::MakeRow;
using handicap_testing::RatedRow;

constexpr std::int16_t kTrackAP = 1;
constexpr std::int16_t kTrackBE = 2;

// GoogleTest builds a fresh fixture for each test and calls SetUp once the members exist, so both
// records are in the data directory before any figures are computed.
class CategoryFiguresTest : public handicap_testing::RaceTest {
 protected:
  testing_support::DataDirectorySession data;

  void SetUp() override {
    // Today's record is 30.50; AP holds 31.00 for 1650 ft, BE a record of 00.00.
    handicap_testing::StoreTrackRecord(kTrackAP, "1650", "31.00");
    // A stored 00.00 cannot serve as a divisor, since 30.23 / 0 would be infinite. The BE case
    // below therefore expects the default pace of 30.228, which gives 30.50.
    handicap_testing::StoreTrackRecord(kTrackBE, "1650", "00.00");
  }
};

// "Avg", "Best", "Class", "LenGn", "Win %", "Plc %", "Shw %" as two-decimal texts.
std::array<std::string, 7> Shown(const handicap::DogFigures& figures) {
  // The order must match the expected texts of each case, because the result is compared as a
  // whole array.
  const double values[] = {figures.AvgTime,      figures.BestTime, figures.ClassRating,
                           figures.PositionGain, figures.WinPct,   figures.PlacePct,
                           figures.ShowPct};
  std::array<std::string, 7> texts;
  // Comparing texts brings the rounding to two decimals into the test: 1 win in 32 starts is
  // exactly 3.125 and must read 3.12, while 31 places are 96.875 and read 96.88.
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = handicap::FigureText(values[i], 0);
  return texts;
}

TEST_F(CategoryFiguresTest, HandComputedDogs) {
  struct Case {
    const char* what;
    // Two characters each, with a single digit on the right. Blank and zero starts both divide as
    // 1, so one win gives 100.00, and a digit followed by a blank counts as 0.
    std::array<const char*, 4> counts;  // starts, wins, places, shows
    // Entry k goes into PP[k] of dog 1; fields not named keep the defaults of RatedRow.
    std::vector<RatedRow> rows;
    std::array<std::string, 7> shown;
    // The divisor of the averages. It is 1 even for a dog without dated rows, where LinesRated is
    // 0.
    int lines_used;
  };
  // A time sum of zero is replaced by 99.99 before the division, so three rows at 00.00 average
  // 99.99 / 3 = 33.33 while the best stays 0.00. Class averages the finish points: 1st in A earns
  // 8, 6th in TM and 2nd in E earn nothing, so 8 / 3 = 2.67. Gain is off minus finish: (3 - 1 + 1)
  // / 3 = 1.00.
  const Case cases[] = {
      {"the worked example: 31.62 / 31.00 x 30.50",
       {"10", "3", "2", "1"},
       {{.time = "31.62"}},
       {"31.11", "31.11", "8.00", "0.00", "30.00", "20.00", "10.00"},
       1},
      {"divided first, then multiplied: 29.45 / 31.00 x 30.50 falls just below 28.975",
       {"  ", "  ", "  ", "  "},
       {{.time = "29.45"}},
       {"28.97", "28.97", "8.00", "0.00", "0.00", "0.00", "0.00"},
       1},
      {"a track not in the table: 1650 ft at the default pace, 30.228",
       {"  ", "  ", "  ", "  "},
       {{.track = "XX", .time = "30.23"}},
       {"30.50", "30.50", "8.00", "0.00", "0.00", "0.00", "0.00"},
       1},
      {"all six dates blank",
       {"  ", "  ", "  ", "  "},
       {},
       {"99.99", "99.99", "0.00", "0.00", "0.00", "0.00", "0.00"},
       1},
      {"three dated rows with ART 00.00",
       {"  ", "  ", "  ", "  "},
       {{.time = "00.00"}, {.time = "00.00"}, {.time = "00.00"}},
       {"33.33", "0.00", "8.00", "0.00", "0.00", "0.00", "0.00"},
       3},
      {"class and gain averaged over the rows, a finish beyond the points counting too",
       {"  ", "  ", "  ", "  "},
       {{.off = "4", .finish = "1", .grade = "A"},
        {.off = "5", .finish = "6", .grade = "TM"},
        {.off = "3", .finish = "2", .grade = "E"}},
       {"31.11", "31.11", "2.67", "1.00", "0.00", "0.00", "0.00"},
       3},
      {"losing places gives a negative gain",
       {"  ", "  ", "  ", "  "},
       {{.off = "1", .finish = "4"}, {.off = "2", .finish = "2"}},
       {"31.11", "31.11", "6.00", "-1.50", "0.00", "0.00", "0.00"},
       2},
      {"blank starts with one win", {"  ", " 1", "  ", "  "}, {},
       {"99.99", "99.99", "0.00", "0.00", "100.00", "0.00", "0.00"}, 1},
      {"0 starts with one win", {" 0", " 1", " 1", "  "}, {},
       {"99.99", "99.99", "0.00", "0.00", "100.00", "100.00", "0.00"}, 1},
      {"5 wins in 4 starts", {" 4", " 5", " 1", " 3"}, {},
       {"99.99", "99.99", "0.00", "0.00", "125.00", "25.00", "75.00"}, 1},
      {"a count with a trailing blank reads 0", {" 4", "5 ", " 2", "3 "}, {},
       {"99.99", "99.99", "0.00", "0.00", "0.00", "50.00", "0.00"}, 1},
      {"1 win in 32 starts is a tie that rounds to even", {"32", " 1", "31", "  "}, {},
       {"99.99", "99.99", "0.00", "0.00", "3.12", "96.88", "0.00"}, 1},
      {"a stored record of 00.00 rates at the default pace",
       {"  ", "  ", "  ", "  "},
       {{.track = "BE", .time = "30.23"}},
       {"30.50", "30.50", "8.00", "0.00", "0.00", "0.00", "0.00"},
       1},
      {"a blank distance has no record at all: adjusted time 0",
       {"  ", "  ", "  ", "  "},
       {{.distance = "    ", .time = "30.23"}},
       {"99.99", "0.00", "8.00", "0.00", "0.00", "0.00", "0.00"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one race, so it is laid out afresh each time. Those without rows expect
    // LinesRated 0 and would fail if a row of the case before were still there.
    handicap_testing::LayOutRace(race, 2);
    handicap_testing::SetCounts(race, 1, c.counts[0], c.counts[1], c.counts[2], c.counts[3]);
    for (std::size_t k = 0; k < c.rows.size(); ++k) race.Dogs[1].PP[k] = MakeRow(c.rows[k]);

    const handicap::CategoryFigures computed = handicap::ComputeCategoryFigures(race, Tracks());
    const handicap::DogFigureTable& figures = computed.Dogs;
    EXPECT_EQ(Shown(figures[1]), c.shown);
    EXPECT_EQ(figures[1].LinesUsed, c.lines_used);
    EXPECT_EQ(computed.LinesRated, static_cast<int>(c.rows.size()));
    // A division by a zero record or an empty count would show up here as infinity or NaN.
    for (const double value : {figures[1].AvgTime, figures[1].BestTime}) {
      EXPECT_TRUE(std::isfinite(value));
    }
  }
}

TEST_F(CategoryFiguresTest, OnlyDatedRowsOfTheRaceDogsAreRatedAndCounted) {
  handicap_testing::LayOutRace(race, 2);
  race.Dogs[1].PP[1] = MakeRow({.time = "31.62"});  // row 2; row 1 stays undated
  // The last of the six rows, with no dated row before it, so the scan must not stop at the first
  // gap.
  race.Dogs[2].PP[5] = MakeRow({.time = "31.62"});
  // A date of zeros counts as undated. If rated, 32.00 would adjust to 31.48 and pull the average
  // of dog 2 to 31.30.
  race.Dogs[2].PP[2] = MakeRow({.time = "32.00", .date = "00/00/00"});
  // An earlier race left slot 3 full.
  race.Dogs[3].Post = "3";
  // Six dated rows in a slot beyond the race's two dogs: if they were read, LinesRated would be 8
  // instead of 2.
  for (race::PPLine& row : race.Dogs[3].PP) row = MakeRow({});

  const handicap::CategoryFigures computed = handicap::ComputeCategoryFigures(race, Tracks());
  const handicap::DogFigureTable& figures = computed.Dogs;
  EXPECT_EQ(computed.LinesRated, 2);
  EXPECT_EQ(figures[1].LinesUsed, 1);
  EXPECT_EQ(figures[2].LinesUsed, 1);
  EXPECT_EQ(handicap::FigureText(figures[2].AvgTime, 0), "31.11");
  EXPECT_EQ(figures[3].LinesUsed, 0);  // not filled
}

}  // namespace
