// The simulation's own pieces where a fault would not show in a short run: the calendar across
// years and leap days, read back as the date boxes read them; e to a power, the logarithm and
// the normal curve without the library's; the normal draws; the chances of the best run; the
// pools' pay-offs when a dead heat parts them; and the dogs' names.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/dates.h"
#include "simulate/calendar.h"
#include "simulate/dog_names.h"
#include "simulate/market.h"
#include "simulate/normal_curve.h"
#include "simulate/portable_math.h"
#include "simulate/random_source.h"
#include "simulate/win_chances.h"

namespace {

using namespace simulate;

TEST(SimulatedCalendar, DaysRunOnAcrossMonthsYearsAndLeapDays) {
  const struct {
    int day;
    const char* date;
  } cases[] = {{0, "01/01/25"},   {364, "12/31/25"},  {365, "01/01/26"},  {368, "01/04/26"},
               {1153, "02/28/28"}, {1154, "02/29/28"}, {1155, "03/01/28"}, {1460, "12/31/28"},
               {1461, "01/01/29"}};
  for (const auto& c : cases) EXPECT_EQ(DateText(c.day), c.date) << c.day;
  // Every day a run of the most races can reach (some 36 races a day from 4 January 2026), as
  // the date boxes read them: valid, and the next day one later.
  for (int day = 250; day < 368 + 400000 / 30; ++day) {
    const std::string date = DateText(day);
    ASSERT_TRUE(IsValidDate(date)) << date;
    ASSERT_EQ(DayNumber(DateText(day + 1)) - DayNumber(date), 1) << date;
  }
  EXPECT_EQ(MonthYearText(3, 2023), "03/23");
}

TEST(PortableMath, ExpAndLogAgreeWithTheLibrarysToTheLastFewBits) {
  for (double x = -60; x <= 60; x += 0.0731) {
    ASSERT_NEAR(PortableExp(x) / std::exp(x), 1.0, 1e-15) << x;
  }
  EXPECT_EQ(PortableExp(0), 1.0);
  for (double x = 1e-300; x < 1e300; x *= 3.7) {
    ASSERT_NEAR(PortableLog(x), std::log(x), 1e-15 * std::max(1.0, std::fabs(std::log(x)))) << x;
  }
  for (double x = 0.01; x < 4; x += 0.0073) ASSERT_NEAR(PortableLog(x), std::log(x), 1e-15) << x;
  EXPECT_EQ(PortableLog(1), 0.0);
  EXPECT_NEAR(PortableLog(4e-320), std::log(4e-320), 1e-12) << "a number below the normal ones";
}

TEST(NormalCurve, AgreesWithTheLibrarysErrorFunctionAndIsSymmetric) {
  const NormalCurve& curve = TheNormalCurve();
  for (double z = -9.5; z <= 9.5; z += 0.00317) {
    const NormalPoint point = curve.At(z);
    ASSERT_NEAR(point.below, 0.5 * std::erfc(-z / std::sqrt(2.0)), 4e-16) << z;
    ASSERT_NEAR(point.density, std::exp(-z * z / 2) / std::sqrt(2 * M_PI), 4e-16) << z;
    ASSERT_NEAR(point.below + curve.Below(-z), 1.0, 4e-16) << z;
  }
  EXPECT_EQ(curve.Below(0), 0.5);
  // Far in the tail the share is still right in its own digits.
  EXPECT_NEAR(curve.Below(-7) / (0.5 * std::erfc(7 / std::sqrt(2.0))), 1.0, 1e-12);
}

// The share of draws in each quarter-unit bin from -3 to 3, and beyond each end, against the
// curve: a fault of the ziggurat's layers or its tail shows as a bin out by many sigmas.
TEST(RandomSource, NormalDrawsFollowTheCurveInEveryBinAndTheTail) {
  RandomSource random(17, 3);
  constexpr int kDraws = 2000000;
  constexpr int kBins = 26;  // below -3, 24 quarter units, above 3
  std::vector<long> counts(kBins, 0);
  double sum = 0, squares = 0;
  for (int k = 0; k < kDraws; ++k) {
    const double x = random.Normal();
    sum += x;
    squares += x * x;
    const int bin = x < -3 ? 0 : x >= 3 ? kBins - 1 : 1 + static_cast<int>(std::floor((x + 3) * 4));
    ++counts[static_cast<std::size_t>(bin)];
  }
  const auto below = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  for (int bin = 0; bin < kBins; ++bin) {
    const double low = bin == 0 ? -1e9 : -3 + (bin - 1) / 4.0;
    const double high = bin == kBins - 1 ? 1e9 : -3 + bin / 4.0;
    const double expected = kDraws * (below(high) - below(low));
    EXPECT_NEAR(static_cast<double>(counts[static_cast<std::size_t>(bin)]), expected,
                4.5 * std::sqrt(expected))
        << "bin " << low << " .. " << high;
  }
  EXPECT_NEAR(sum / kDraws, 0, 0.003);
  EXPECT_NEAR(squares / kDraws, 1, 0.004);
}

// Each whole number below n as often as the others, for n small and large.
TEST(RandomSource, WholeNumbersBelowNAreEachAsLikely) {
  RandomSource random(23, 4);
  for (const int n : {2, 3, 7, 9, 30, 148, 160}) {
    constexpr int kDraws = 200000;
    std::vector<long> counts(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < kDraws; ++k) {
      const int value = random.Below(n);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, n);
      ++counts[static_cast<std::size_t>(value)];
    }
    const double expected = static_cast<double>(kDraws) / n;
    for (const long count : counts) {
      EXPECT_NEAR(static_cast<double>(count), expected, 5 * std::sqrt(expected)) << "n = " << n;
    }
  }
}

TEST(RandomSource, StreamsOfOneSeedDifferAndEachRepeats) {
  RandomSource a(5, 1), again(5, 1), b(5, 2), other_seed(6, 1);
  bool differs_b = false, differs_seed = false;
  for (int k = 0; k < 100; ++k) {
    const double x = a.Uniform();
    ASSERT_EQ(x, again.Uniform());
    differs_b |= x != b.Uniform();
    differs_seed |= x != other_seed.Uniform();
  }
  EXPECT_TRUE(differs_b);
  EXPECT_TRUE(differs_seed);
}

// The chance of the best run by a slow and sure integral of the test's own: Simpson's rule on a
// fine grid, with the library's error function.
std::vector<double> SlowWinChances(const std::vector<RunBelief>& runs) {
  const auto below = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  std::vector<double> chances(runs.size(), 0.0);
  constexpr double kStep = 0.002;
  for (double x = -12; x <= 16; x += kStep) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      double value = [&](double at) {
        const double z = (at - runs[i].mean) / runs[i].spread;
        double product = std::exp(-z * z / 2) / std::sqrt(2 * M_PI) / runs[i].spread;
        for (std::size_t j = 0; j < runs.size(); ++j) {
          if (j != i) product *= below((at - runs[j].mean) / runs[j].spread);
        }
        return product;
      }(x);
      chances[i] += value * kStep;
    }
  }
  return chances;
}

TEST(WinChances, AreTheBestRunsChancesToTheLastDigitsAndSumToOne) {
  const std::vector<std::vector<RunBelief>> fields = {
      {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}},                          // alike: a fifth each
      {{1.2, 1}, {-0.4, 1}, {0.3, 1}, {2.5, 1}, {-1.9, 1}, {0, 1}},        // the truth's spreads
      {{0.5, 1.05}, {-0.2, 1.3}, {1.1, 1.12}, {0, 1.41}, {0.9, 1.2}, {-1, 1.08}, {0.2, 1.25},
       {0.4, 1.1}, {-0.6, 1.35}},                                         // a public's, nine
      {{6, 1}, {-6, 1}, {0, 1}, {0.1, 1}},                                // one far ahead
  };
  for (const std::vector<RunBelief>& field : fields) {
    const std::vector<double> chances = WinChances(field);
    const std::vector<double> slow = SlowWinChances(field);
    double sum = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
      EXPECT_NEAR(chances[i], slow[i], 1e-10) << "runner " << i << " of " << field.size();
      sum += chances[i];
    }
    EXPECT_NEAR(sum, 1, 1e-15);
  }
  // Two runners: the chance of the first is the share below the difference over its spread.
  const RunBelief two[] = {{0.7, 1.1}, {0.2, 1.3}};
  EXPECT_NEAR(WinChances(two)[0], 0.5 * std::erfc(-0.5 / std::sqrt(1.21 + 1.69) / std::sqrt(2.0)),
              1e-15);
  EXPECT_EQ(WinChances(std::vector<RunBelief>{{0, 1}})[0], 1.0);
}

// Hand-worked: shares of 0.5, 0.3, 0.2 (no bias, so the Market keeps them) at posts 2, 4 and 7;
// the pools' shares of an order by Harville's formula with the place discounts 0.76 and 0.62.
TEST(Market, ADeadHeatPartsEachPoolItMakesTwoWinningTicketsOf) {
  const double shares[] = {0.5, 0.3, 0.2};
  const int posts[] = {2, 4, 7};
  const Market market(shares, 0);
  const auto second = [&](int first, int next) {
    double left = 0;
    for (int dog = 0; dog < 3; ++dog) left += dog == first ? 0 : std::pow(shares[dog], 0.76);
    return std::pow(shares[next], 0.76) / left;
  };
  const double pay = 2 * 0.82;
  const auto cents = [](double payoff) { return std::floor(payoff * 100) / 100; };
  const auto payoffs = [&](int dead_heat) {
    return PoolPayoffs(market, Finish{{1, 0, 2}, dead_heat}, posts);
  };
  // Finished 4, 2, 7 with no dead heat: one winning ticket in each pool.
  Payoffs plain = payoffs(0);
  ASSERT_EQ(plain.win.size(), 1u);
  EXPECT_NEAR(plain.win[0], pay / 0.3, 1e-12);
  ASSERT_EQ(plain.quiniela.size(), 1u);
  EXPECT_NEAR(plain.quiniela[0], pay / (0.3 * second(1, 0) + 0.5 * second(0, 1)), 1e-12);
  ASSERT_EQ(plain.perfecta.size(), 1u);
  EXPECT_NEAR(plain.perfecta[0], pay / (0.3 * second(1, 0)), 1e-12);
  ASSERT_EQ(plain.trifecta.size(), 1u);
  EXPECT_NEAR(plain.trifecta[0], pay / (0.3 * second(1, 0)), 1e-12) << "the third is the last dog";
  // 4 and 2 dead-heat for first: both win with half the pool each, posts 2 then 4; the quiniela
  // pair is one ticket; both perfecta orders pay half.
  Payoffs first = payoffs(1);
  ASSERT_EQ(first.win.size(), 2u);
  EXPECT_NEAR(first.win[0], pay / 2 / 0.5, 1e-12);
  EXPECT_NEAR(first.win[1], pay / 2 / 0.3, 1e-12);
  ASSERT_EQ(first.quiniela.size(), 1u);
  EXPECT_NEAR(first.quiniela[0], plain.quiniela[0], 1e-12);
  ASSERT_EQ(first.perfecta.size(), 2u);
  EXPECT_NEAR(first.perfecta[0], pay / 2 / (0.5 * second(0, 1)), 1e-12);
  EXPECT_NEAR(first.perfecta[1], pay / 2 / (0.3 * second(1, 0)), 1e-12);
  EXPECT_EQ(first.trifecta.size(), 2u);
  // 2 and 7 dead-heat for second behind 4: one winner; the quiniela and the perfecta part.
  Payoffs second_place = payoffs(2);
  ASSERT_EQ(second_place.win.size(), 1u);
  ASSERT_EQ(second_place.quiniela.size(), 2u);
  EXPECT_NEAR(second_place.quiniela[0], pay / 2 / (0.3 * second(1, 0) + 0.5 * second(0, 1)),
              1e-12);
  ASSERT_EQ(second_place.perfecta.size(), 2u);
  EXPECT_NEAR(second_place.perfecta[1], pay / 2 / (0.3 * second(1, 2)), 1e-12) << "post 7 second";
  EXPECT_GT(cents(second_place.perfecta[1]), cents(second_place.perfecta[0]));
  // The odds the board shows: cut down to the cent, held within 0.05 and 999.99.
  EXPECT_EQ(OddsCents(0.3), 173);  // 0.82 / 0.3 - 1 = 1.7333
  EXPECT_EQ(OddsCents(0.9), 5);
  EXPECT_EQ(OddsCents(1e-6), 99999);
}

TEST(Market, ALongshotBiasFlattensTheSharesAndANegativeOneSharpensThem) {
  const double chances[] = {0.6, 0.3, 0.1};
  const Market flat(chances, 0.5), sharp(chances, -0.5), none(chances, 0);
  EXPECT_LT(flat.WinShares()[0], 0.6);
  EXPECT_GT(flat.WinShares()[2], 0.1);
  EXPECT_GT(sharp.WinShares()[0], 0.6);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(none.WinShares()[k], chances[k]);
  // Shares go as chance^(1 - B), scaled to sum to 1.
  const double total = std::sqrt(0.6) + std::sqrt(0.3) + std::sqrt(0.1);
  EXPECT_NEAR(flat.WinShares()[1], std::sqrt(0.3) / total, 1e-15);
}

TEST(DogNames, AreTheirOwnForEveryIndexTheMostRacesReachAndFitTheNameBox) {
  // Windows at the start, around the middle and at the end of the indexes 400,000 races use
  // (nine a race): the names come from a permutation of the index, so a repeat anywhere would
  // most likely show in some window.
  std::set<std::string> names;
  for (const long start : {0L, 1800000L, 9 * 400000L - 60000L}) {
    for (long index = start; index < start + 60000; ++index) {
      const std::string name = DogName(index);
      ASSERT_LE(name.size(), 17u) << name;
      ASSERT_TRUE(names.insert(name).second) << index << " " << name;
    }
  }
  EXPECT_GE(kDogNames, 9 * 400000L);
  EXPECT_NE(DogName(0).substr(0, 4), DogName(1).substr(0, 4)) << "neighbours differ at once";
}

}  // namespace
