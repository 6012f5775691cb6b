// The conditional logit: its likelihood worked by hand, its derivatives against differences, a
// known truth found again within the standard errors it reports, and the fits it refuses.
#include "chances/conditional_logit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "refusal.h"
#include "synthetic_races.h"

namespace {

using chances::EvaluateLogLikelihood;
using chances::FitConditionalLogit;
using chances::FitError;
using chances::RaceSet;

// Two races on one input at b = 0.5:
//   race 1, inputs 0 and 1, the second won:  0.5 - log(1 + e^0.5)        = -0.4740769842
//   race 2, inputs 0, 1, 2, the first won:   0 - log(1 + e^0.5 + e^1)     = -1.6802696706
// The gradient, the chosen input less the chances' mean of it:
//   race 1: 1 - e^0.5 / (1 + e^0.5) = 1 - 0.6224593312                    =  0.3775406688
//   race 2: 0 - (e^0.5 + 2 e) / (1 + e^0.5 + e) = -7.0852849277 / 5.3670030992 = -1.3201566678
// The Hessian, less the chances' variance of it:
//   race 1: 0.6224593312 x 0.3775406688 = 0.2350037122
//   race 2: (e^0.5 + 4 e) / 5.3670030992 - 1.3201566678^2 = 2.3331174499 - 1.7428136276 =
//   0.5903038223
TEST(ConditionalLogitLikelihood, TwoRacesWorkedByHand) {
  RaceSet races(1);
  races.AddRace(std::vector<double>{0, 1}, 1);
  races.AddRace(std::vector<double>{0, 1, 2}, 0);
  const auto f = EvaluateLogLikelihood(races, std::vector<double>{0.5}, true, 1);
  EXPECT_NEAR(f.value, -0.4740769842 - 1.6802696706, 1e-9);
  EXPECT_NEAR(f.gradient[0], 0.3775406688 - 1.3201566678, 1e-9);
  EXPECT_NEAR(f.hessian[0], -(0.2350037122 + 0.5903038223), 1e-9);
  // Every dog alike: log(1/2) + log(1/3).
  EXPECT_NEAR(chances::EvenLogLikelihood(races), -std::log(6.0), 1e-12);
}

TEST(ConditionalLogitLikelihood, GradientAndHessianAgreeWithDifferences) {
  chances_testing::Draws draws(7);
  RaceSet races(3);
  for (int race = 0; race < 40; ++race) {
    const int field = draws.Between(2, 7);
    std::vector<double> inputs;
    for (int k = 0; k < 3 * field; ++k) inputs.push_back(draws.Normal() * (1 + k % 3));
    races.AddRace(inputs, static_cast<std::size_t>(draws.Between(0, field - 1)));
  }
  const std::vector<double> at = {0.3, -0.7, 0.2};
  const auto f = EvaluateLogLikelihood(races, at, true, 1);
  constexpr double h = 1e-5;
  for (std::size_t k = 0; k < at.size(); ++k) {
    std::vector<double> up = at, down = at;
    up[k] += h;
    down[k] -= h;
    const auto fu = EvaluateLogLikelihood(races, up, true, 1);
    const auto fd = EvaluateLogLikelihood(races, down, true, 1);
    EXPECT_NEAR(f.gradient[k], (fu.value - fd.value) / (2 * h), 1e-5) << k;
    for (std::size_t c = 0; c < at.size(); ++c) {
      EXPECT_NEAR(f.hessian[c * 3 + k], (fu.gradient[c] - fd.gradient[c]) / (2 * h), 1e-5)
          << c << "," << k;
    }
  }
}

TEST(ConditionalLogitLikelihood, TheFiguresDoNotDependOnTheThreads) {
  const RaceSet races =
      chances_testing::WinnerSet(chances_testing::SyntheticRaces(3, 9000, {0.8, -0.5}));
  const std::vector<double> at = {0.7, -0.4};
  const auto one = EvaluateLogLikelihood(races, at, true, 1);
  const auto many = EvaluateLogLikelihood(races, at, true, 5);
  EXPECT_EQ(one.value, many.value);
  EXPECT_EQ(one.gradient, many.gradient);
  EXPECT_EQ(one.hessian, many.hessian);
}

// Samples of 1000 races of a known truth: in the first twenty, each coefficient lies within two of
// its standard errors of the truth in 18 or more; over a hundred, the standard errors are the
// spread the estimates really have. (Twenty estimates tell their own spread only to about 16 %,
// so twenty alone would miss a 25 % match now and then with standard errors that are right.)
TEST(ConditionalLogitFit, FindsAKnownTruthWithinTheStandardErrorsItReports) {
  constexpr double truth[] = {0.8, -0.5};
  constexpr int kCovered = 20, kSeeds = 100;
  int within[2] = {};
  std::vector<double> estimates[2];
  double errors[2] = {};
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const auto fit = FitConditionalLogit(
        chances_testing::WinnerSet(chances_testing::SyntheticRaces(seed, 1000, {0.8, -0.5})), {});
    for (int k = 0; k < 2; ++k) {
      if (seed <= kCovered) {
        within[k] += std::abs(fit.coefficients[k] - truth[k]) <= 2 * fit.standard_errors[k];
      }
      estimates[k].push_back(fit.coefficients[k]);
      errors[k] += fit.standard_errors[k] / kSeeds;
    }
  }
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(within[k], 18) << "of " << kCovered;
    const double mean = std::accumulate(estimates[k].begin(), estimates[k].end(), 0.0) / kSeeds;
    double squares = 0;
    for (double estimate : estimates[k]) squares += (estimate - mean) * (estimate - mean);
    const double spread = std::sqrt(squares / (kSeeds - 1));
    std::printf(
        "coefficient %d: within two standard errors in %d of %d; standard error %.4f, "
        "spread of %d estimates %.4f\n",
        k + 1, within[k], kCovered, errors[k], kSeeds, spread);
    EXPECT_NEAR(errors[k] / spread, 1.0, 0.25);
  }
}

TEST(ConditionalLogitFit, ARidgeDrawsTheCoefficientsTowardsZero) {
  const RaceSet races =
      chances_testing::WinnerSet(chances_testing::SyntheticRaces(5, 600, {0.8, -0.5}));
  const auto plain = FitConditionalLogit(races, {});
  chances::LogitOptions ridged;
  ridged.ridge = 200;
  const auto ridge = FitConditionalLogit(races, ridged);
  for (int k = 0; k < 2; ++k) {
    EXPECT_LT(std::abs(ridge.coefficients[k]), std::abs(plain.coefficients[k]) * 0.9) << k;
  }
  EXPECT_LT(ridge.log_likelihood, plain.log_likelihood);  // the penalty is not in it
}

// Inputs from which no finite maximum or no single one exists are refused by their cause.
TEST(ConditionalLogitFit, RefusesInputsThatCannotGiveAModel) {
  struct Case {
    const char* what;
    // The inputs of dog j of race r: a, b, and a third made from them.
    double (*third)(double a, double b, int race, int j);
    bool winner_has_most_b;
    const char* message;
  };
  const Case cases[] = {
      {"the same for every dog", [](double, double, int, int) { return 4.0; }, false,
       "c is the same for every dog"},
      {"the same within each race", [](double, double, int race, int) { return race * 1.0; }, false,
       "c never differs between the dogs of one race"},
      {"a sum of the others", [](double a, double b, int, int) { return a - 2 * b; }, false,
       "is a combination of the other inputs"},
      {"the winner always the best of b", [](double, double, int, int j) { return j * 0.5; }, true,
       "the coefficient of b grows without bound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chances_testing::Draws draws(11);
    RaceSet races(3);
    for (int race = 0; race < 200; ++race) {
      std::vector<double> inputs;
      std::size_t best = 0;
      double most = -1e9;
      for (int j = 0; j < 6; ++j) {
        const double a = draws.Normal(), b = draws.Normal();
        if (b > most) {
          most = b;
          best = static_cast<std::size_t>(j);
        }
        inputs.insert(inputs.end(), {a, b, c.third(a, b, race, j)});
      }
      races.AddRace(inputs,
                    c.winner_has_most_b ? best : static_cast<std::size_t>(draws.Between(0, 5)));
    }
    chances::LogitOptions options;
    options.names = {"a", "b", "c"};
    chances_testing::ExpectRefusal<FitError>([&] { FitConditionalLogit(races, options); },
                                             c.message);
  }
}

}  // namespace
