// The scores of chances worked by hand: log-loss and pseudo-R-squared, the calibration table's
// bins and Z, and the race bootstrap's interval.
#include "chances/scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Race 1, two dogs at 0.5, the first won; race 2, dogs at 0.2, 0.3, 0.5, the third won:
//   log-likelihood log 0.5 + log 0.5 = -1.3862943611; of 1 / n, log 1/2 + log 1/3 = -1.7917594692
//   pseudo-R2 1 - 1.3862943611 / 1.7917594692 = 0.2262943855; log-loss 0.6931471806.
TEST(WinnerScore, TwoRacesWorkedByHand) {
  chances::WinnerScore score;
  score.Add(std::vector<double>{0.5, 0.5}, 0);
  score.Add(std::vector<double>{0.2, 0.3, 0.5}, 2);
  EXPECT_EQ(score.races(), 2);
  EXPECT_NEAR(score.log_likelihood(), -1.3862943611, 1e-9);
  EXPECT_NEAR(score.even_log_likelihood(), -1.7917594692, 1e-9);
  EXPECT_NEAR(score.pseudo_r2(), 0.2262943855, 1e-9);
  EXPECT_NEAR(score.log_loss(), 0.6931471806, 1e-9);
  // Against the public's, which gave the winners 0.4 and 0.6: 1 - 1.3862944 / -(log 0.4 + log 0.6).
  EXPECT_NEAR(chances::PseudoR2(score.log_likelihood(), std::log(0.4) + std::log(0.6)),
              1 - 1.3862943611 / 1.4271163556, 1e-9);
}

// Four dogs at 0.15, one of which won: bin 2 holds 4, predicted 0.15, observed 0.25, and
// Z = (1 - 0.6) / sqrt(4 x 0.15 x 0.85) = 0.4 / 0.7141428429 = 0.5601120336. A chance of 0.1
// opens bin 2; 1.0 closes bin 10.
TEST(Calibration, BinsWorkedByHand) {
  chances::Calibration calibration;
  for (bool won : {true, false, false, false}) calibration.Add(0.15, won);
  calibration.Add(0.1, false);
  calibration.Add(1.0, true);
  calibration.Add(0.95, true);
  const auto bins = calibration.Bins();
  EXPECT_EQ(bins[0].races, 0);
  EXPECT_EQ(bins[1].races, 5);
  EXPECT_NEAR(bins[1].predicted, (4 * 0.15 + 0.1) / 5, 1e-12);
  EXPECT_NEAR(bins[1].observed, 0.2, 1e-12);
  EXPECT_NEAR(bins[1].z, (1 - 0.7) / std::sqrt(4 * 0.15 * 0.85 + 0.1 * 0.9), 1e-12);
  EXPECT_EQ(bins[9].races, 2);
  EXPECT_NEAR(bins[9].z, (2 - 1.95) / std::sqrt(0.95 * 0.05), 1e-12);

  chances::Calibration four;
  for (bool won : {true, false, false, false}) four.Add(0.15, won);
  EXPECT_NEAR(four.Bins()[1].z, 0.5601120336, 1e-9);
}

// The mean of 400 races of +1 and -1 has a spread of 1 / 20: its 95 % interval is about
// 0 +- 1.96 x 0.05. The same seed gives the same interval; another seed another.
TEST(Bootstrap, TheIntervalOfAMeanAndItsSeed) {
  std::vector<double> terms;
  for (int race = 0; race < 400; ++race) terms.push_back(race % 2 == 0 ? 1.0 : -1.0);
  const auto mean = [](std::span<const double> sums) { return sums[0] / 400; };
  const chances::Interval interval = chances::BootstrapInterval(terms, 1, mean);
  EXPECT_NEAR(interval.low, -0.098, 0.012);
  EXPECT_NEAR(interval.high, 0.098, 0.012);
  const chances::Interval again = chances::BootstrapInterval(terms, 1, mean);
  EXPECT_EQ(interval.low, again.low);
  EXPECT_EQ(interval.high, again.high);
  const chances::Interval other = chances::BootstrapInterval(terms, 1, mean, 2000, 7);
  EXPECT_TRUE(other.low != interval.low || other.high != interval.high);

  // A ratio of two sums per race, as a return on investment is: the cost 2 a race, the return
  // 4 in one race of four.
  std::vector<double> money;
  for (int race = 0; race < 400; ++race)
    money.insert(money.end(), {2.0, race % 4 == 0 ? 4.0 : 0.0});
  const chances::Interval roi = chances::BootstrapInterval(
      money, 2, [](std::span<const double> sums) { return (sums[1] - sums[0]) / sums[0]; });
  EXPECT_LT(roi.low, -0.5);
  EXPECT_GT(roi.high, -0.5);
}

}  // namespace
