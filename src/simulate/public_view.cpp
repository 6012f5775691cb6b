#include "simulate/public_view.h"

#include <cmath>

#include "simulate/model.h"

namespace simulate {
namespace {

// A run read back from the card: the run's own noise and the going's.
constexpr double kReadRunVariance = kRunNoise * kRunNoise + kGoingInRuns * kGoingInRuns;

}  // namespace

AbilityBelief CardBelief(const CardRuns& runs) {
  const double precision = 1 + runs.count / kReadRunVariance;
  return {runs.sum / kReadRunVariance / precision, 1 / precision};
}

AbilityBelief PublicBelief(const CardRuns& runs, double noise, double misjudgement) {
  if (runs.count == 0) return {};  // nothing read: the estimate is noise alone
  // The card reader's mean is w times the runs' mean, w its shrinkage to the mean of all dogs;
  // over w, the estimate is the ability plus the runs' own noise and the misjudgement scaled.
  const AbilityBelief card = CardBelief(runs);
  const double shrinkage = 1 - card.variance;
  const double estimate = card.mean + noise * misjudgement;
  const double spread = kReadRunVariance / runs.count + (noise * noise) / (shrinkage * shrinkage);
  const double precision = 1 + 1 / spread;
  return {estimate / shrinkage / spread / precision, 1 / precision};
}

RunBelief TodaysRun(const AbilityBelief& belief) {
  return {belief.mean, std::sqrt(belief.variance + kRunNoise * kRunNoise)};
}

}  // namespace simulate
