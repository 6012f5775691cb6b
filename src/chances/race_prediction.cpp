/*
 * Turns one race's features and today's odds into win chances, from which both the bets and the
 * likeliest finishing orders are worked out.
 */
#include "chances/race_prediction.h"

#include <cmath>
#include <limits>

#include "chances/kelly.h"

namespace chances {

RacePrediction PredictRace(const Model& model, std::span<const DogFeatures> dogs,
                           std::span<const double> odds, const StakeOptions& stakes) {
  std::vector<double> public_chances;
  // Odds of 4 to 1 give 1 / 5 = 0.2; unknown odds stay NaN.
  for (const double value : odds) public_chances.push_back(1 / (value + 1));
  const std::vector<double> win = WinChances(model, dogs, public_chances);
  const std::vector<double> kelly = KellyStakes(win, odds, stakes.kelly);
  RacePrediction prediction;
  for (std::size_t j = 0; j < win.size(); ++j) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false, so unknown odds, like zero or negative ones, leave the odds, edge and
    // stake NaN.
    const bool priced = odds[j] > 0;
    prediction.dogs.push_back({win[j], FairOdds(win[j]), priced ? odds[j] : kNone,
                               priced ? Edge(win[j], odds[j]) : kNone,
                               priced ? kelly[j] * stakes.bank : kNone});
  }
  prediction.perfectas = LikeliestOrders(win, 2, kOrdersNamed, model.discounts);
  prediction.trifectas = LikeliestOrders(win, 3, kOrdersNamed, model.discounts);
  return prediction;
}

}  // namespace chances
