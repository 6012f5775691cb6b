// The features a dog is rated on, worked by hand for a small race, and the lists --features
// takes.
#include "chances/features.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "refusal.h"
#include "support/handicapper_session.h"
#include "support/race_fixture.h"

namespace {

using chances::Feature;
using handicap_testing::MakeRow;

class FeaturesTest : public handicap_testing::RaceTest {
 protected:
  testing_support::DataDirectorySession data;
  // Today's record is 30.50; AP holds 31.00 for 1650 ft.
  void SetUp() override { handicap_testing::StoreTrackRecord(1, "1650", "31.00"); }
};

double Of(const chances::DogFeatures& dog, Feature feature) {
  return dog[static_cast<std::size_t>(feature)];
}

// Dog 1: two lines, 31.62 (adjusted 31.11, 2 % behind the record) at 4-1, 2nd, and 31.00
// (adjusted 30.50, on the record) at 1-1, 4th. Dog 2: no line. Dog 3: one line, 32.24 (adjusted
// 31.72, 4 % behind) with no odds, 1st; and one undated line, which does not count.
TEST_F(FeaturesTest, SignalsOfTheLinesAndTheRacesWorstForADogWithout) {
  handicap_testing::LayOutRace(race, 3);
  race::PPLine row = MakeRow({.time = "31.62", .finish = "2"});
  row.Odds = "04.00";
  race.Dogs[1].PP[0] = row;
  row = MakeRow({.time = "31.00", .finish = "4"});
  row.Odds = "01.00";
  race.Dogs[1].PP[1] = row;
  race.Dogs[3].PP[0] = MakeRow({.time = "32.24", .finish = "1"});
  race.Dogs[3].PP[1] = MakeRow({.time = "29.00", .finish = "1", .date = "00/00/00"});
  handicap_testing::SetCounts(race, 1, "10", "3", "2", "1");

  const auto dogs = chances::FeaturesOfRace(race, Tracks());
  ASSERT_EQ(dogs.size(), 3u);
  const struct {
    Feature feature;
    double dog1, dog2, dog3;
  } cases[] = {
      // 1 / 5 and 1 / 2; dog 3's line has no odds, so it and dog 2 take the race's worst.
      {Feature::OddsChance, 0.35, 0.35, 0.35}, {Feature::BestRun, 0.0, -4.0, -4.0},
      {Feature::MeanRun, -1.0, -4.0, -4.0},    {Feature::MeanFinish, 3.0, 3.0, 1.0},
      {Feature::RatedLines, 2, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(chances::RowOf(c.feature).name);
    EXPECT_NEAR(Of(dogs[0], c.feature), c.dog1, 1e-9);
    EXPECT_NEAR(Of(dogs[1], c.feature), c.dog2, 1e-9);
    EXPECT_NEAR(Of(dogs[2], c.feature), c.dog3, 1e-9);
  }
  // The points and the score are the rating's own.
  const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(race, Tracks());
  const handicap::DogScoreTable scores = handicap::ComputeFinalScores(race, figures.Dogs);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(Of(dogs[slot - 1], Feature::AvgPoints), scores[slot].AvgPoints);
    EXPECT_EQ(Of(dogs[slot - 1], Feature::GainPoints), scores[slot].GainPoints);
    EXPECT_EQ(Of(dogs[slot - 1], Feature::ShowPoints), scores[slot].ShowPoints);
    EXPECT_EQ(Of(dogs[slot - 1], Feature::FinalScore), scores[slot].FinalScore);
  }
}

TEST(FeatureList, NamesAndGroupsInTheOrderGiven) {
  const struct {
    const char* list;
    const char* features;
  } cases[] = {
      {"final_score", "final_score"},
      {"odds_chance,avg_points", "odds_chance,avg_points"},
      {"points",
       "avg_points,best_points,class_points,gain_points,win_points,place_points,show_points"},
      {"signals,final_score", "odds_chance,best_run,mean_run,mean_finish,rated_lines,final_score"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chances::FeatureListText(chances::ParseFeatureList(c.list)), c.features) << c.list;
  }
  EXPECT_EQ(chances::FeatureListText(chances::DefaultFeatures()),
            chances::FeatureListText(chances::ParseFeatureList("points,signals")));

  const struct {
    const char* list;
    const char* message;
  } wrong[] = {
      {"", "names no feature"},
      {"speed", "no feature is called 'speed' (avg_points, "},
      {"win_points,,show_points", "an empty name"},
      {"points,win_points", "win_points is named twice"},
      {"Final_Score", "no feature is called 'Final_Score'"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.list);
    chances_testing::ExpectRefusal<std::invalid_argument>(
        [&] { chances::ParseFeatureList(w.list); }, w.message);
  }
}

}  // namespace
