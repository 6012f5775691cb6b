// Points per category against the race's best, the final score, the ranking and the betting
// picks, against hand-computed values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "files/file_system.h"
#include "support/race_fixture.h"
#include "support/temp_dir.h"

namespace {

// The figures of a dog that the scores read.
struct Figures {
  // Decides the discount: with 4 starts a win percentage of 50 is rated as 25, with 10 starts it
  // counts in full.
  std::int16_t starts;
  // Times are in seconds and lower is better; percentages run on a scale of 100 and higher is
  // better. The tests fill these by position, so the order matters.
  double avg, best, class_rating, gain, win, place, show;
};

// Entry 0 of the vector becomes slot 1, since the table counts dogs from 1. Fields not set here
// keep the table's defaults.
handicap::DogFigureTable TableOf(const std::vector<Figures>& dogs) {
  handicap::DogFigureTable table;
  for (std::size_t i = 0; i < dogs.size(); ++i) {
    handicap::DogFigures& figures = table[static_cast<int>(i) + 1];
    figures.StartsCount = dogs[i].starts;
    figures.AvgTime = dogs[i].avg;
    figures.BestTime = dogs[i].best;
    figures.ClassRating = dogs[i].class_rating;
    figures.PositionGain = dogs[i].gain;
    figures.WinPct = dogs[i].win;
    figures.PlacePct = dogs[i].place;
    figures.ShowPct = dogs[i].show;
  }
  return table;
}

// Gain, class, best, avg, win, place, show, final.
std::array<double, 8> PointsOf(const handicap::DogScore& score) {
  return {score.GainPoints,  score.ClassPoints, score.BestPoints,  score.AvgPoints,
          score.WinPoints,   score.PlacePoints, score.ShowPoints, score.FinalScore};
}

// The tolerance absorbs binary fractions such as 30.55 - 30.00. The item number in the message is
// the index in the order of PointsOf.
void ExpectPoints(const handicap::DogScore& score, const std::array<double, 8>& expected) {
  const std::array<double, 8> points = PointsOf(score);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i], expected[i], 1e-9) << "item " << i;
  }
}

class FinalScoresTest : public handicap_testing::RaceTest {};

// Ratings out of 10 are weighted: 20 for average time, 15 for best time, gain, win and place, 10
// for class and show. Times lose one rating point per 0.10 s behind the leader, percentages one
// per 10 points behind. Dog 2 gets 4.5 x 20 = 90 for its average, 8 x 15 = 120 for its best time
// at 0.20 s behind, and 7 x 15 = 105 for wins at 30 behind. Dog 3's wins, rated 25, are 25 behind:
// 7.5 x 15 = 112.5.
TEST_F(FinalScoresTest, EachCategoryIsRatedAgainstTheRaceBest) {
  handicap_testing::LayOutRace(race, 3);
  const handicap::DogFigureTable figures = TableOf({
      {10, 30.00, 29.80, 6.00, 2.00, 50, 20, 10},
      // 0.55 s behind on average: rating 4.5; half the top class: rating 5; gain 1.00: nothing.
      {10, 30.55, 30.00, 3.00, 1.00, 20, 40, 30},
      // Over a second behind: 0, not negative. 2 wins in 4 starts are rated as 25 %.
      {4, 31.50, 31.00, 0.00, 1.20, 50, 0, 0},
  });
  const handicap::DogScoreTable scores = handicap::ComputeFinalScores(race, figures);
  // The last number is the sum of the seven before it.
  ExpectPoints(scores[1], {150, 100, 150, 200, 150, 120, 80, 950});
  ExpectPoints(scores[2], {0, 50, 120, 90, 105, 150, 100, 615});
  ExpectPoints(scores[3], {90, 0, 0, 0, 112.5, 90, 70, 362.5});
  // The figures themselves are not changed by the discount.
  EXPECT_EQ(figures[3].WinPct, 50);
}

// With the discount applied first, 30 leads and dog 1 is 5 behind: 9.5 x 15 = 142.5. Were the
// leader taken from the raw 50, dog 2 would be 20 behind and get 8 x 15 = 120.
TEST_F(FinalScoresTest, TheDiscountComesBeforeTheLeaderIsFound) {
  handicap_testing::LayOutRace(race, 2);
  const handicap::DogScoreTable scores =
      handicap::ComputeFinalScores(race, TableOf({
                                             {4, 30, 30, 1, 0, 50, 0, 0},  // rated 25
                                             {10, 30, 30, 1, 0, 30, 0, 0},
                                         }));
  EXPECT_DOUBLE_EQ(scores[1].WinPoints, 142.5);
  EXPECT_DOUBLE_EQ(scores[2].WinPoints, 150);
}

// Gain is rated on a fixed scale, not against the leader: 1.20 x 75 = 90 and 2.00 x 75 = 150 hold
// although the other dog gains 3.00. Scaled to 3.00, a gain of 1.20 would earn only 60.
TEST_F(FinalScoresTest, GainPointsOnlyAboveOne) {
  const struct {
    double gain;
    double points;
  } cases[] = {{1.00, 0}, {1.20, 90}, {2.00, 150}, {0.50, 0}, {-1.50, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    handicap_testing::LayOutRace(race, 2);
    const handicap::DogScoreTable scores =
        handicap::ComputeFinalScores(race, TableOf({
                                               {10, 30, 30, 1, c.gain, 0, 0, 0},
                                               {10, 30, 30, 1, 3.00, 0, 0, 0},
                                           }));
    EXPECT_NEAR(scores[1].GainPoints, c.points, 1e-9);
  }
}

// Class is rated as a share of the race's top class, so a top of zero would mean 0 / 0. The NaN
// would spread into FinalScore, where it could no longer be ordered, hence the finite check.
TEST_F(FinalScoresTest, NoClassPointsWhenEveryClassRatingIsZero) {
  handicap_testing::LayOutRace(race, 2);
  const handicap::DogScoreTable scores =
      handicap::ComputeFinalScores(race, TableOf({
                                             {10, 30, 30, 0, 0, 0, 0, 0},
                                             {10, 31, 31, 0, 0, 0, 0, 0},
                                         }));
  EXPECT_EQ(scores[1].ClassPoints, 0);
  EXPECT_EQ(scores[2].ClassPoints, 0);
  EXPECT_TRUE(std::isfinite(scores[2].FinalScore));
}

// Five dogs without a rated row or a start: every dog leads every category, and the equal
// scores keep slot order.
TEST_F(FinalScoresTest, ARaceWithoutRatedRowsRatesEveryDogTheSame) {
  handicap_testing::LayOutRace(race, 5);
  // No dated row reads the track records: an empty directory, and no platform at all.
  testing_support::TempDir dir;
  // Declared before the data directory that works on it, so it is destroyed after it.
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, dir.path().string());
  const handicap::DogScoreTable scores = handicap::ComputeFinalScores(
      race, handicap::ComputeCategoryFigures(race, tracks::TrackRecords(files)).Dogs);
  for (int slot = 1; slot <= 5; ++slot) {
    SCOPED_TRACE(slot);
    // Equal values make each dog a leader in times and percentages, even at 99.99 s and 0 %. A
    // gain of 0 and a top class of 0 pay nothing, which leaves 150 + 200 + 150 + 150 + 100 = 750.
    ExpectPoints(scores[slot], {0, 0, 150, 200, 150, 150, 100, 750});
  }
  const handicap::Ranking ranking = handicap::RankDogs(race, scores);
  for (int place = 1; place <= 5; ++place) EXPECT_EQ(ranking[place].Post, std::to_string(place));
  const handicap::BetPicks picks = handicap::ChooseBets(race, ranking);
  // A margin of 0 is too small for a key bet, while a spread of 0 allows the boxes, which take the
  // first four of the five dogs.
  EXPECT_EQ(picks.QuinielaKey, "No Bet");
  EXPECT_EQ(picks.PerfectaKey, "No Bet");
  EXPECT_EQ(picks.QuinielaBox, "1 - 2 - 3 - 4");
  EXPECT_EQ(picks.PerfectaBox, "1 - 2 - 3 - 4");
  EXPECT_EQ(picks.TrifectaBox, "1 - 2 - 3 - 4");
}

TEST_F(FinalScoresTest, RankingIsByScoreAndTiesKeepSlotOrder) {
  struct Case {
    const char* what;
    std::vector<double> finals;  // slot by slot
    std::vector<int> slots;      // place by place
  };
  // In the first case slots 2 and 4 share 300 and come out in that order. In the last, slot 9 with
  // 90 has to pass seven dogs but stop behind slot 1, which also has 90.
  const Case cases[] = {
      {"ties keep slot order", {100, 300, 200, 300, 50}, {2, 4, 3, 1, 5}},
      {"the last slot first", {100, 300, 200, 250, 400}, {5, 2, 4, 3, 1}},
      {"nine in rising order", {10, 20, 30, 40, 50, 60, 70, 80, 90}, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"nine, the last tied with the first", {90, 80, 70, 60, 50, 40, 30, 20, 90},
       {1, 9, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int dogs = static_cast<int>(c.finals.size());
    handicap_testing::LayOutRace(race, dogs);
    handicap::DogScoreTable scores;
    // The ranking goes by the total alone, so the category points can stay at their defaults.
    for (int slot = 1; slot <= dogs; ++slot) scores[slot].FinalScore = c.finals[slot - 1];

    const handicap::Ranking ranking = handicap::RankDogs(race, scores);
    for (int place = 1; place <= dogs; ++place) {
      SCOPED_TRACE(place);
      const int slot = c.slots[place - 1];
      EXPECT_EQ(ranking[place].Post, std::to_string(slot));
      EXPECT_EQ(ranking[place].Name, handicap_testing::DogName(slot));
      // An exact comparison works because the score is carried over without arithmetic.
      EXPECT_EQ(ranking[place].Score, c.finals[slot - 1]);
    }
  }
}

TEST_F(FinalScoresTest, KeysAndBoxes) {
  struct Place {
    const char* post;
    double score;
  };
  struct Case {
    const char* what;
    std::vector<Place> places;
    handicap::BetPicks picks;  // quiniela key, perfecta key, quiniela, perfecta and trifecta box
  };
  // A key bet needs the first dog at least 25 ahead of the second. A box needs at most 150 between
  // the first dog and the last one boxed, which is the fourth at most. The two are judged apart:
  // 451 against 300 gives a key bet but, at 151, no box.
  const Case cases[] = {
      {"a tie at the top",
       {{"1", 500}, {"2", 500}, {"3", 400}, {"4", 380}},
       {"No Bet", "No Bet", "1 - 2 - 3 - 4", "1 - 2 - 3 - 4", "1 - 2 - 3 - 4"}},
      {"a margin of exactly 25 and a spread of exactly 150",
       {{"3", 525}, {"5", 500}, {"1", 450}, {"7", 375}, {"2", 300}},
       {"3 /ALL", "3 /ALL   ALL /3", "3 - 5 - 1 - 7", "3 - 5 - 1 - 7", "3 - 5 - 1 - 7"}},
      {"a margin just short of 25 and a spread just over 150",
       {{"3", 524.99}, {"5", 500}, {"1", 450}, {"7", 374.98}},
       {"No Bet", "No Bet", "No Bet", "No Bet", "No Bet"}},
      {"only places 1 to 4 are boxed, however far behind the fifth",
       {{"6", 500}, {"2", 490}, {"4", 400}, {"9", 350}, {"1", 0}},
       {"No Bet", "No Bet", "6 - 2 - 4 - 9", "6 - 2 - 4 - 9", "6 - 2 - 4 - 9"}},
      {"two dogs: boxed together, no trifecta",
       {{"2", 400}, {"1", 300}},
       {"2 /ALL", "2 /ALL   ALL /2", "2 - 1", "2 - 1", "No Bet"}},
      {"two dogs too far apart",
       {{"2", 451}, {"1", 300}},
       {"2 /ALL", "2 /ALL   ALL /2", "No Bet", "No Bet", "No Bet"}},
      {"three dogs: the spread reaches the third",
       {{"2", 500}, {"3", 480}, {"1", 350}},
       {"No Bet", "No Bet", "2 - 3 - 1", "2 - 3 - 1", "2 - 3 - 1"}},
      {"three dogs too far apart",
       {{"2", 500}, {"3", 480}, {"1", 349.99}},
       {"No Bet", "No Bet", "No Bet", "No Bet", "No Bet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the dog count equal to the places filled, so the two- and three-dog cases have no
    // fourth place to box.
    handicap_testing::LayOutRace(race, static_cast<int>(c.places.size()));
    // Filled by hand rather than by RankDogs, so that scores can sit exactly on a limit. The
    // places must therefore already run from best to worst.
    handicap::Ranking ranking;
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      ranking[static_cast<int>(i) + 1] = {c.places[i].post, "DOG", c.places[i].score};
    }
    const handicap::BetPicks picks = handicap::ChooseBets(race, ranking);
    EXPECT_EQ(picks.QuinielaKey, c.picks.QuinielaKey);
    EXPECT_EQ(picks.PerfectaKey, c.picks.PerfectaKey);
    EXPECT_EQ(picks.QuinielaBox, c.picks.QuinielaBox);
    EXPECT_EQ(picks.PerfectaBox, c.picks.PerfectaBox);
    EXPECT_EQ(picks.TrifectaBox, c.picks.TrifectaBox);
  }
}

}  // namespace
