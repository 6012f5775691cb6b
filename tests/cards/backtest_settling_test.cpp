// How the backtest settles a race's tickets, worked out by hand: scratched posts refunded, dead
// heats paying each winning ticket its share, the pools with the user's own stake added; and the
// bootstrap interval of a return on investment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cards/results_reader.h"
#include "reports/backtest.h"
#include "reports/race_bootstrap.h"

namespace reports {
namespace {

// Five dogs at posts 1, 2, 4, 6 and 7 (3, 5, 8 and 9 left out of the card). The top pick is 2,
// keyed, and the top four 2, 4, 1 and 6 are boxed; the favourite is 4 at 2.50 to 1 (2 is 3.00).
RaceAdvice Advised() {
  RaceAdvice advice;
  advice.posts = {1, 2, 4, 6, 7};
  advice.odds = {500, 300, 250, 800, 2000};
  advice.top = 2;
  advice.margin = 40;
  advice.keyed = true;
  advice.box = {2, 4, 1, 6};
  advice.trifecta_boxed = true;
  return advice;
}

// The race's result row, read as the results file reads it.
cards::RaceResult ResultOf(const std::string& row) {
  cards::RefusalReport report("results.csv");
  const cards::CardPosts posts = {{"R", {1, 2, 4, 6, 7}}};
  const auto results = cards::ReadResultsText(
      "race,first,second,third,win,quiniela,perfecta,trifecta,scratched\n" + row + "\n", posts,
      report);
  EXPECT_TRUE(report.empty()) << row;
  return results.empty() ? cards::RaceResult{} : results.begin()->second;
}

struct Settled {
  long races, hits;
  double cost, returned, chance;
};

struct Case {
  const char* what;
  const char* row;
  Settled bets[std::size(kBets)];  // in the order of kBets
};

constexpr Settled kNoBet = {0, 0, 0, 0, 0};

// Per bet: made, hit, cost (2 a ticket bought), return, and the baseline's chance (the tickets
// over those the runners make).
const Case kCases[] = {
    // 2 scratched: no top pick and no key; the boxes keep 4, 1 and 6 (3 pairs of the 4 runners'
    // 6, 6 orders of 12, 6 triples of 24); the favourite 4 wins.
    {"a scratched top pick",
     "R,4,1,6,6.00,10.00,20.00,80.00,2",
     {kNoBet,
      kNoBet,
      kNoBet,
      {1, 1, 6, 10.00, 0.5},
      {1, 1, 12, 20.00, 0.5},
      {1, 1, 12, 80.00, 0.25},
      {1, 1, 2, 6.00, 0.25}}},
    // 6 scratched: the keys' tickets with 6 refunded (3 pairs, 6 orders); the boxes of 2, 4, 1
    // miss 7.
    {"a scratched dog inside the box",
     "R,2,7,4,3.00,30.00,50.00,400.00,6",
     {{1, 1, 2, 3.00, 0.25},
      {1, 1, 6, 30.00, 0.5},
      {1, 1, 12, 50.00, 0.5},
      {1, 0, 6, 0, 0.5},
      {1, 0, 12, 0, 0.5},
      {1, 0, 12, 0, 0.25},
      {1, 0, 2, 0, 0.25}}},
    // 2 and 4 dead-heat for first: each wins its own share; one quiniela ticket {2, 4}; both
    // perfecta orders and both trifecta orders good, and the key and the box hold both.
    {"a dead heat for first with split pay-offs",
     "R,2/4,,1,3.20/4.60,9.40,12.00/15.00,60.00/75.00,",
     {{1, 1, 2, 3.20, 0.2},
      {1, 1, 8, 9.40, 0.4},
      {1, 1, 16, 12.00 + 15.00, 0.4},
      {1, 1, 12, 9.40, 0.6},
      {1, 1, 24, 12.00 + 15.00, 0.6},
      {1, 1, 48, 60.00 + 75.00, 0.4},
      {1, 1, 2, 4.60, 0.2}}},
    // 1 and 7 dead-heat for second: 2-1 and 2-7 are both good; the key holds both, the box
    // only 2-1 (7 is not in it) and neither trifecta order.
    {"a dead heat for second in a perfecta",
     "R,2,1/7,,3.00,8.00/11.00,14.00/19.00,90.00/120.00,",
     {{1, 1, 2, 3.00, 0.2},
      {1, 1, 8, 8.00 + 11.00, 0.4},
      {1, 1, 16, 14.00 + 19.00, 0.4},
      {1, 1, 12, 8.00, 0.6},
      {1, 1, 24, 14.00, 0.6},
      {1, 0, 48, 0, 0.4},
      {1, 0, 2, 0, 0.2}}},
};

TEST(BacktestSettling, ScratchesAndDeadHeatsWorkedOutByHand) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Backtest backtest;
    backtest.Add(Advised(), ResultOf(c.row));
    const BacktestFigures& figures = backtest.Finish();
    EXPECT_EQ(figures.races, 1);
    for (std::size_t i = 0; i < std::size(kBets); ++i) {
      SCOPED_TRACE(std::string(BetName(kBets[i])));
      const Tally& tally = figures.bets[i];
      const Settled& want = c.bets[i];
      EXPECT_EQ(tally.races, want.races);
      EXPECT_EQ(tally.hits, want.hits);
      EXPECT_EQ(tally.money_races, want.races);
      EXPECT_DOUBLE_EQ(tally.cost, want.cost);
      EXPECT_NEAR(tally.returned, want.returned, 1e-9);
      EXPECT_NEAR(tally.chance_sum, want.chance, 1e-12);
    }
    // The top pick's margin band counts only a top pick that ran.
    long banded = 0;
    for (const Tally& band : figures.margins) banded += band.races;
    EXPECT_EQ(banded, c.bets[0].races);
  }
}

TEST(BacktestSettling, TheFavouriteNeedsTheOddsOfEveryRunner) {
  RaceAdvice advice = Advised();
  advice.odds[3] = 0;  // post 6 without odds
  Backtest backtest;
  backtest.Add(advice, ResultOf("R,4,1,6,6.00,10.00,20.00,80.00,"));
  // With post 6 scratched the runners all have odds again.
  backtest.Add(advice, ResultOf("R,4,1,7,6.00,10.00,20.00,80.00,6"));
  // A tie at the lowest odds goes to the lower post.
  advice.odds = {250, 300, 250, 800, 2000};
  backtest.Add(advice, ResultOf("R,1,4,6,7.00,10.00,20.00,80.00,"));
  const BacktestFigures& figures = backtest.Finish();
  EXPECT_EQ(figures.without_odds, 1);
  const Tally& favourite = figures.bets[std::size(kBets) - 1];
  EXPECT_EQ(favourite.races, 2);
  EXPECT_EQ(favourite.hits, 2);
  EXPECT_DOUBLE_EQ(favourite.returned, 6.00 + 7.00);
}

// A pay-off D of a pool P with m winning tickets means 2 x 0.82 x P / (m x D) on this one; the
// user's stake U in the pool, 2 of it on the ticket, makes it 2 x 0.82 x (P + U) / (m x (W + 2)).
TEST(BacktestSettling, TheUsersStakeInThePoolsCutsThePayOffs) {
  cards::RaceResult result = ResultOf("R,2,4,1,4.20,,10.00,80.00,");
  result.pools[0] = 1000;  // win
  result.pools[2] = 500;   // perfecta
  Backtest backtest({.stake_impact = true});
  backtest.Add(Advised(), result);
  const BacktestFigures& figures = backtest.Finish();
  EXPECT_TRUE(figures.stake_impact);
  // Win: W = 1640 / 4.20 = 390.476..., 2 x 0.82 x 1002 / 392.476... = 4.186955.
  EXPECT_NEAR(figures.bets[0].returned, 4.186955, 1e-6);
  // The perfecta key's 8 tickets: U = 16, W = 820 / 10 = 82, 2 x 0.82 x 516 / 84 = 10.074286.
  EXPECT_NEAR(figures.bets[2].returned, 10.074286, 1e-6);
  // The trifecta box hit, but without its pool's size there is no pay-off to work out.
  EXPECT_EQ(figures.bets[5].hits, 1);
  EXPECT_EQ(figures.bets[5].money_races, 0);

  // A dead heat splits the pool first: m = 2, 2 x 0.82 x 1000 / (2 x 3.20) = 256.25 on 2, and
  // the top pick's ticket pays 2 x 0.82 x 1002 / (2 x 258.25) = 3.181568.
  cards::RaceResult dead_heat = ResultOf("R,2/4,,1,3.20/4.60,,,,");
  dead_heat.pools[0] = 1000;
  Backtest split({.stake_impact = true});
  split.Add(Advised(), dead_heat);
  EXPECT_NEAR(split.Finish().bets[0].returned, 3.181568, 1e-6);
}

TEST(RaceBootstrap, TheIntervalOfKnownDraws) {
  // One race: every resample is that race.
  const RaceMoney one[] = {{1, 4, 3}};
  const auto single = RoiInterval(one);
  ASSERT_TRUE(single);
  EXPECT_DOUBLE_EQ(single->low, -0.25);
  EXPECT_DOUBLE_EQ(single->high, -0.25);
  EXPECT_FALSE(RoiInterval({}));

  // Two races of 2 staked, one returning 4: a resample returns 0, 4 or 8 (ROI -1, 0, +1) with
  // chances 1/4, 1/2, 1/4, so the middle 95 % runs from -1 to +1.
  const RaceMoney two[] = {{1, 2, 0}, {2, 2, 4}};
  const auto both = RoiInterval(two);
  ASSERT_TRUE(both);
  EXPECT_DOUBLE_EQ(both->low, -1);
  EXPECT_DOUBLE_EQ(both->high, 1);

  // 1600 such races: the ROI's spread is 1 / sqrt(1600) = 0.025, so the interval is about
  // 1.96 x 0.025 = 0.049 either side of 0; the same races give the same interval, another seed
  // one a little different.
  std::vector<RaceMoney> many;
  for (long race = 1; race <= 1600; ++race) many.push_back({race, 2, race % 2 == 0 ? 4.0 : 0.0});
  const auto wide = RoiInterval(many);
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->low, -0.049, 0.006);
  EXPECT_NEAR(wide->high, 0.049, 0.006);
  const auto again = RoiInterval(many);
  EXPECT_EQ(again->low, wide->low);
  EXPECT_EQ(again->high, wide->high);
  const auto other = RoiInterval(many, kBootstrapSeed + 1);
  EXPECT_NE(other->low, wide->low);
}

}  // namespace
}  // namespace reports
