// Orders by Harville's formula worked by hand, plain and discounted; Kelly's stakes for one
// race's win bets at the top of the bank's growth; fair odds and edges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chances/harville.h"
#include "chances/kelly.h"
#include "synthetic_races.h"

namespace {

using chances::Discounts;

// Three dogs of chances 0.5, 0.3 and 0.2:
//   1-2:   0.5 x 0.3 / (0.3 + 0.2)                          = 0.3
//   2-1:   0.3 x 0.5 / (0.5 + 0.2)                          = 0.2142857143
//   3-2-1: 0.2 x 0.3 / (0.5 + 0.3) x 1                      = 0.075
//   1-2 with the second's strengths the square roots:
//          0.5 x 0.5477225575 / (0.5477225575 + 0.4472135955) = 0.2752551286
TEST(Harville, ThreeDogsWorkedByHand) {
  const std::vector<double> win = {0.5, 0.3, 0.2};
  const struct {
    std::vector<int> order;
    Discounts discounts;
    double chance;
  } cases[] = {
      {{0, 1}, {}, 0.3},
      {{1, 0}, {}, 0.2142857143},
      {{0, 1, 2}, {}, 0.3},
      {{2, 1, 0}, {}, 0.075},
      {{0, 1}, {0.5, 1}, 0.2752551286},
      // The third of three is the one left, whatever its discount.
      {{0, 1, 2}, {0.5, 0.3}, 0.2752551286},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(chances::OrderChance(win, c.order, c.discounts), c.chance, 1e-9)
        << c.order[0] << c.order[1] << " discount " << c.discounts.second;
  }
  // Second place, plain: dog 1 after 2 or 3 (0.2142857 + 0.125), dog 2 (0.3 + 0.075), dog 3
  // (0.2 + 0.0857143).
  const std::vector<double> second = chances::PlaceChances(win, 2);
  EXPECT_NEAR(second[0], 0.3392857143, 1e-9);
  EXPECT_NEAR(second[1], 0.375, 1e-9);
  EXPECT_NEAR(second[2], 0.2857142857, 1e-9);
}

TEST(Harville, EveryPlaceIsShareOutWholeAndTheDiscountsFlattenThePlaces) {
  const std::vector<double> win = {0.42, 0.2, 0.14, 0.1, 0.08, 0.06};
  const Discounts discounts{0.8, 0.65};
  for (int place = 1; place <= 3; ++place) {
    double plain = 0, discounted = 0;
    for (double p : chances::PlaceChances(win, place)) plain += p;
    for (double p : chances::PlaceChances(win, place, discounts)) discounted += p;
    EXPECT_NEAR(plain, 1, 1e-12) << place;
    EXPECT_NEAR(discounted, 1, 1e-12) << place;
  }
  // The favourite is less likely second with the discounts, the outsider more.
  const auto plain = chances::PlaceChances(win, 2),
             flatter = chances::PlaceChances(win, 2, discounts);
  EXPECT_LT(flatter[0], plain[0]);
  EXPECT_GT(flatter[5], plain[5]);

  const auto orders = chances::LikeliestOrders(win, 3, 4, discounts);
  ASSERT_EQ(orders.size(), 4u);
  EXPECT_EQ(orders[0].dogs, (std::array<int, 3>{0, 1, 2}));
  for (std::size_t k = 1; k < orders.size(); ++k) EXPECT_GE(orders[k - 1].chance, orders[k].chance);
  double all = 0;
  for (const auto& order : chances::LikeliestOrders(win, 3, 1000, discounts)) all += order.chance;
  EXPECT_NEAR(all, 1, 1e-12);
}

TEST(Value, FairOddsAndEdges) {
  EXPECT_DOUBLE_EQ(chances::FairOdds(0.25), 3.0);
  EXPECT_DOUBLE_EQ(chances::FairOdds(0.5), 1.0);
  EXPECT_DOUBLE_EQ(chances::Edge(0.25, 3.0), 0.0);  // fair odds: no edge
  EXPECT_NEAR(chances::Edge(0.25, 4.0), 0.25, 1e-15);
  EXPECT_NEAR(chances::Edge(0.1, 5.0), -0.4, 1e-15);
}

// Dogs of chances 0.5, 0.3, 0.2 at 3-2, 5-2 and 2-1 (returns per unit 1.25, 1.05, 0.6):
//   the first alone keeps back R = 0.5 / (1 - 0.4) = 0.8333, and 1.05 beats it;
//   the first two keep back R = 0.2 / (1 - 0.4 - 0.2857143) = 0.6363636, and 0.6 does not;
//   stakes 0.5 - 0.6363636 / 2.5 = 0.2454545 and 0.3 - 0.6363636 / 3.5 = 0.1181818.
// At a quarter of Kelly, a quarter of each.
TEST(Kelly, OneRacesBetsWorkedByHand) {
  const std::vector<double> p = {0.5, 0.3, 0.2}, odds = {1.5, 2.5, 2.0};
  const auto full = chances::KellyStakes(p, odds, 1.0);
  EXPECT_NEAR(full[0], 0.2454545455, 1e-9);
  EXPECT_NEAR(full[1], 0.1181818182, 1e-9);
  EXPECT_EQ(full[2], 0.0);
  const auto quarter = chances::KellyStakes(p, odds, 0.25);
  EXPECT_NEAR(quarter[0], 0.25 * 0.2454545455, 1e-9);
  // One bet alone is the textbook p - (1 - p) / odds: 0.5 - 0.5 / 1.5.
  const auto single = chances::KellyStakes(p, std::vector<double>{1.5, 1.5, 3.0}, 1.0);
  EXPECT_NEAR(single[0], 0.5 - 0.5 / 1.5, 1e-12);
  EXPECT_EQ(single[1] + single[2], 0.0);
  // No edge anywhere, or no odds: no bet.
  const double none = std::nan("");
  for (const auto& board :
       {std::vector<double>{0.8, 1.5, 2.0}, std::vector<double>{none, none, none}}) {
    for (double stake : chances::KellyStakes(p, board, 1.0)) EXPECT_EQ(stake, 0.0);
  }
}

// At the top of the growth every backed dog's derivative is 0 and no other dog's is above 0;
// the stakes never pass the bank, even where the board pays more than the field is worth.
TEST(Kelly, TheStakesAreTheTopOfTheBanksGrowth) {
  chances_testing::Draws draws(5);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const int n = draws.Between(2, 9);
    std::vector<double> p(n), odds(n);
    double total = 0;
    for (double& x : p) total += (x = draws.Uniform() + 0.05);
    // The board's price of each dog, off its chance by a noise and a take-out (below 0 at times).
    const double take = 0.3 * draws.Uniform() - 0.1;
    for (int j = 0; j < n; ++j) {
      p[j] /= total;
      const double price = p[j] * std::exp(0.5 * draws.Normal()) * (1 + take);
      odds[j] = 1 / price - 1;
    }
    const auto f = chances::KellyStakes(p, odds, 1.0);
    double staked = 0;
    for (double stake : f) staked += stake;
    ASSERT_LE(staked, 1 + 1e-12);
    if (staked > 1 - 1e-9) continue;  // the board pays more than the field: no top inside
    // The bank after each dog wins, and the growth's derivative in each stake.
    std::vector<double> bank(n);
    double rest = 0;
    for (int j = 0; j < n; ++j) bank[j] = 1 - staked + f[j] * (odds[j] + 1), rest += p[j] / bank[j];
    for (int j = 0; j < n; ++j) {
      if (odds[j] <= 0) continue;
      const double derivative = p[j] * (odds[j] + 1) / bank[j] - rest;
      if (f[j] > 0) {
        EXPECT_NEAR(derivative, 0, 1e-9) << j;
      } else {
        EXPECT_LE(derivative, 1e-9) << j;
      }
    }
  }
}

}  // namespace
