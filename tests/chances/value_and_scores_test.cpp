// The figures of chances worked by hand: the value bets of three races staked flat and by Kelly
// from one bank, the scores of two races' chances beside the public's, and one race's
// prediction for a bettor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chances/chance_scores.h"
#include "chances/model.h"
#include "chances/race_prediction.h"
#include "chances/value_bets.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Half of Kelly's stakes from a bank of 100, an edge above 0.05 wanted:
//   race 1, chances 0.5 0.3 0.2 at 1.50 4.00 and none, the first won (2.5 a unit):
//     edges +0.25 and +0.50: flat 2 staked, 2.5 back, bank 100.5;
//     Kelly backs both (R = 0.2 / 0.4 = 0.5): 0.5 x (0.5 - 0.5 / 2.5) = 0.15 and
//     0.5 x (0.3 - 0.5 / 5) = 0.10 of 100, 25 staked, 37.5 back: bank 112.5.
//   race 2, chances 0.6 0.4 at 0.50 2.00, the second won (3 a unit): only it has an edge (+0.2):
//     flat bank 102.5; Kelly (R = 0.6 / (2 / 3) = 0.9) 0.5 x (0.4 - 0.3) = 0.05 of 112.5,
//     5.625 staked, 16.875 back: bank 123.75.
//   race 3, chances 0.5 0.5 at 3.00 0.80, the second won: the first (+1.0) backed and lost:
//     flat bank 101.5, 1 / 102.5 below its high; Kelly (R = 0.5 / 0.75) 1/6 of 123.75,
//     20.625 lost: bank 103.125, 1/6 below its high.
TEST(ValueBets, ThreeRacesWorkedByHand) {
  const chances::ValueRace races[] = {
      {{0.5, 0.3, 0.2}, {1.5, 4.0, kNone}, {2.5, 0, 0}},
      {{0.6, 0.4}, {0.5, 2.0}, {0, 3.0}},
      {{0.5, 0.5}, {3.0, 0.8}, {0, 1.8}},
  };
  const chances::ValueFigures figures = chances::ValueBets(races, {0.05, {0.5, 100}});
  EXPECT_EQ(figures.races, 3);
  const chances::Staking& flat = figures.flat;
  EXPECT_EQ(flat.bets, 4);
  EXPECT_EQ(flat.hits, 2);
  EXPECT_DOUBLE_EQ(flat.staked, 4);
  EXPECT_DOUBLE_EQ(flat.returned, 5.5);
  EXPECT_DOUBLE_EQ(*flat.Roi(), 0.375);
  EXPECT_DOUBLE_EQ(flat.final_bank, 101.5);
  EXPECT_NEAR(flat.growth, std::log(1.015) / 3, 1e-15);
  EXPECT_NEAR(flat.max_drawdown, 1 / 102.5, 1e-15);
  const chances::Staking& kelly = figures.kelly;
  EXPECT_EQ(kelly.bets, 4);
  EXPECT_EQ(kelly.hits, 2);
  EXPECT_NEAR(kelly.staked, 25 + 5.625 + 20.625, 1e-12);
  EXPECT_NEAR(kelly.returned, 37.5 + 16.875, 1e-12);
  EXPECT_NEAR(kelly.final_bank, 103.125, 1e-12);
  EXPECT_NEAR(kelly.growth, std::log(1.03125) / 3, 1e-15);
  EXPECT_NEAR(kelly.max_drawdown, 1.0 / 6, 1e-12);
  // Every resample's return lies between the worst race's (race 3, -1) and the best's (race 2,
  // +2).
  ASSERT_TRUE(kelly.roi_interval);
  EXPECT_GE(kelly.roi_interval->low, -1);
  EXPECT_LE(kelly.roi_interval->high, 2);

  // Flat stakes can lose more than the bank held: the bank goes below 0 and has no growth.
  const chances::ValueRace lost[] = {{{0.5, 0.5}, {3.0, 0.8}, {0, 1.8}}};
  const chances::ValueFigures broke = chances::ValueBets(lost, {0.05, {0.5, 0.5}});
  EXPECT_DOUBLE_EQ(broke.flat.final_bank, -0.5);
  EXPECT_TRUE(std::isnan(broke.flat.growth));
  EXPECT_GT(broke.kelly.final_bank, 0);  // Kelly never stakes the whole bank
}

// A Kelly bank that compounds past a double's range keeps its figures: 2,000 races of a dog of
// chance 0.9 at evens that always wins. Full Kelly stakes 0.8 of the bank, which grows 1.8-fold a
// race: log 1.8 a race, past 1e500 by the end. The flat unit still counts as one.
TEST(ValueBets, ABankPastADoublesRangeKeepsItsGrowth) {
  const std::vector<chances::ValueRace> races(2000, {{0.9, 0.1}, {1.0, kNone}, {2.0, 0}});
  const chances::ValueFigures figures = chances::ValueBets(races, {0.05, {1, 100}});
  const chances::Staking& kelly = figures.kelly;
  EXPECT_NEAR(kelly.growth, std::log(1.8), 1e-12);
  EXPECT_DOUBLE_EQ(*kelly.Roi(), 1);
  EXPECT_TRUE(std::isinf(kelly.final_bank));
  EXPECT_DOUBLE_EQ(kelly.max_drawdown, 0);
  ASSERT_TRUE(kelly.roi_interval);
  EXPECT_NEAR(kelly.roi_interval->low, 1, 1e-12);
  EXPECT_DOUBLE_EQ(figures.flat.final_bank, 2100);
  EXPECT_DOUBLE_EQ(*figures.flat.Roi(), 1);
}

// Race A: three dogs given 0.2 0.3 0.5, the third won and the first came second; today's odds
// 1.50 each (public chances 0.4, 0.4, 0.4: a third each), the winner paid 2.5 a unit. Race B:
// two dogs given 0.6 0.4, the first won, no odds, no second known.
//   log-likelihood log 0.5 + log 0.6 = -1.2039728; of 1 / n: -log 3 - log 2 = -1.7917595
//   pseudo-R2 0.3280500; log-loss 0.6019864; both likeliest dogs won.
//   On A the public's pseudo-R2 is 0 and the model's 1 - log 0.5 / log(1/3) = 0.3690702.
//   Second place on A by plain Harville: 0.2857143, 0.375, 0.3392857.
//   Value: on A alone, the winner's edge +0.25: one bet, a hit, ROI +150 %.
TEST(ScoreChances, TwoRacesWorkedByHand) {
  chances::RaceTable table;
  const std::vector<chances::DogFeatures> three(3), two(2);
  table.Add("A", three, {{2, 0, chances::Finish::kUnknown}}, std::vector<double>{0.4, 0.4, 0.4});
  table.Add("B", two, {{0, chances::Finish::kUnknown, chances::Finish::kUnknown}});
  const chances::HeldOutRace rated[] = {{0, {0.2, 0.3, 0.5}, {}}, {1, {0.6, 0.4}, {}}};
  const chances::RaceMarket markets[] = {{{1.5, 1.5, 1.5}, {0, 0, 2.5}}, {{kNone, kNone}, {}}};
  const chances::ChanceScores scores = chances::ScoreChances(table, rated, markets, {});
  EXPECT_EQ(scores.races, 2);
  EXPECT_NEAR(scores.pseudo_r2, 0.3280500, 1e-7);
  EXPECT_NEAR(scores.log_loss, 0.6019864, 1e-7);
  EXPECT_EQ(scores.top_pick_hits, 2);
  EXPECT_EQ(scores.public_races, 1);
  EXPECT_NEAR(scores.pseudo_r2_public, 0, 1e-12);
  EXPECT_NEAR(scores.pseudo_r2_model, 0.3690702, 1e-7);
  EXPECT_NEAR(scores.against_public, 0.3690702, 1e-7);
  ASSERT_TRUE(scores.difference_interval);  // one race: every resample is that race
  EXPECT_NEAR(scores.difference_interval->low, 0.3690702, 1e-7);
  EXPECT_NEAR(scores.difference_interval->high, 0.3690702, 1e-7);

  EXPECT_EQ(scores.calibration[2].races, 1);  // 0.2
  EXPECT_EQ(scores.calibration[3].races, 1);  // 0.3
  EXPECT_EQ(scores.calibration[4].races, 1);  // 0.4, which lost
  EXPECT_DOUBLE_EQ(scores.calibration[4].observed, 0);
  EXPECT_EQ(scores.calibration[5].races, 1);  // 0.5, which won
  EXPECT_DOUBLE_EQ(scores.calibration[5].observed, 1);
  EXPECT_EQ(scores.second_races, 1);
  EXPECT_EQ(scores.second_harville[2].races, 1);  // 0.2857, which came second
  EXPECT_DOUBLE_EQ(scores.second_harville[2].observed, 1);
  EXPECT_EQ(scores.second_harville[3].races, 2);  // 0.375 and 0.3393

  ASSERT_TRUE(scores.value);
  EXPECT_EQ(scores.value->races, 1);
  EXPECT_EQ(scores.value->flat.bets, 1);
  EXPECT_DOUBLE_EQ(*scores.value->flat.Roi(), 1.5);

  // Without the pay-offs there are no value bets to judge.
  EXPECT_FALSE(chances::ScoreChances(table, rated, {}, {}).value);
}

// A model of one feature, coefficient 1 on its own scale, whose chances are e to the feature
// over the field's sum: features log 0.5, log 0.3, log 0.2 give chances 0.5, 0.3, 0.2. At odds
// 1.50 and 4.00, half of Kelly of 100 stakes 15 and 10 (as in the value bets above).
TEST(PredictRace, ChancesFairOddsEdgesStakesAndOrders) {
  chances::Model model;
  model.features = {{chances::Feature::AvgPoints, 0, 1}};
  model.first.coefficients = {1};
  model.shape.coefficients = {1, 0, 0};
  std::vector<chances::DogFeatures> dogs(3);
  const double win[] = {0.5, 0.3, 0.2};
  for (int j = 0; j < 3; ++j) dogs[j][0] = std::log(win[j]);
  const chances::RacePrediction prediction =
      chances::PredictRace(model, dogs, std::vector<double>{1.5, 4.0, kNone}, {0.5, 100});
  ASSERT_EQ(prediction.dogs.size(), 3u);
  const struct {
    double chance, fair_odds, edge, stake;
  } expected[] = {{0.5, 1, 0.25, 15}, {0.3, 7.0 / 3, 0.5, 10}, {0.2, 4, kNone, kNone}};
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const chances::DogPrediction& dog = prediction.dogs[j];
    EXPECT_NEAR(dog.chance, expected[j].chance, 1e-12);
    EXPECT_NEAR(dog.fair_odds, expected[j].fair_odds, 1e-12);
    if (std::isnan(expected[j].edge)) {
      EXPECT_TRUE(std::isnan(dog.edge) && std::isnan(dog.stake) && std::isnan(dog.odds));
    } else {
      EXPECT_NEAR(dog.edge, expected[j].edge, 1e-12);
      EXPECT_NEAR(dog.stake, expected[j].stake, 1e-12);
    }
  }
  // 1-2 0.3, 2-1 0.2142857, 1-3 0.2; 1-2-3 0.3, 2-1-3 0.2142857, 1-3-2 0.2.
  ASSERT_EQ(prediction.perfectas.size(), chances::kOrdersNamed);
  EXPECT_EQ(prediction.perfectas[0].dogs[1], 1);
  EXPECT_EQ(prediction.perfectas[1].dogs[0], 1);
  EXPECT_EQ(prediction.perfectas[2].dogs[1], 2);
  EXPECT_NEAR(prediction.perfectas[1].chance, 0.2142857143, 1e-9);
  EXPECT_EQ(prediction.trifectas[0].dogs, (std::array<int, 3>{0, 1, 2}));
  EXPECT_NEAR(prediction.trifectas[2].chance, 0.2, 1e-12);
}

// The shape of a field of first-stage strengths 1, 2 and 6 (mean 3, best 6): bends 4, 1, 9 and
// leads -6, -3, 9. The shape's bend and lead weigh them beside the strength.
TEST(LaterStages, TheBendAndTheLeadOfAFieldWorkedByHand) {
  const std::vector<double> strengths = {1, 2, 6};
  const chances::FieldShape shape = chances::FieldShapeOf(strengths);
  EXPECT_EQ(shape.bend, (std::vector<double>{4, 1, 9}));
  EXPECT_EQ(shape.lead, (std::vector<double>{-6, -3, 9}));
  chances::Model model;
  model.shape.coefficients = {1.5, -0.25, 0.125};
  EXPECT_EQ(chances::LaterStrengths(model, strengths),
            (std::vector<double>{1.5 - 1 - 0.75, 3 - 0.25 - 0.375, 9 - 2.25 + 1.125}));
  // The second stage where every dog has the public's chance, else the shape.
  model.second = chances::Stage{{1, 2, 0, 0}, {}, 0, 0, 0};
  const std::vector<double> public_chances = {0.5, 0.25, 0.25};
  const std::vector<double> both = chances::LaterStrengths(model, strengths, public_chances);
  EXPECT_NEAR(both[1], 2 + 2 * std::log(0.25), 1e-12);
  const std::vector<double> one_unknown = {0.5, kNone, 0.25};
  EXPECT_EQ(chances::LaterStrengths(model, strengths, one_unknown)[0], 1.5 - 1 - 0.75);
}

}  // namespace
