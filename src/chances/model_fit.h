// A model fitted on races whose finish is known. The first stage on the chosen features,
// standardised over the races; its pseudo-R-squared by cross-validation, each fold scored by a
// fit that did not see it, which also gives every race a log-strength from a model that did not
// see it. On those, where the card gives the public's odds, the second stage; and the discounts
// for second and third place on the same races.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "chances/conditional_logit.h"
#include "chances/features.h"
#include "chances/model.h"
#include "chances/race_table.h"

namespace chances {

// Each fitted coefficient needs this many races in the fit.
inline constexpr long kRacesPerCoefficient = 10;

struct FitOptions {
  std::vector<Feature> features = DefaultFeatures();
  double ridge = 0;
  int folds = 5;
  unsigned threads = 0;  // 0: as many as a card is read on
};

struct FittedModel {
  Model model;
  // Each dog of the table, in order: its log-strength by the first stage of the fold's fit that
  // left its race out; NaN for a race not fitted on (no winner, or a single dog).
  std::vector<double> first_stage_held_out;
  // The same combined with the public's chances by the second stage, where there is one and the
  // race has them.
  std::vector<double> held_out;
};

// Throws FitError naming the cause: too few races for the features, a feature that says nothing,
// features that are collinear, a fit that does not converge.
FittedModel FitModel(const RaceTable& races, const FitOptions& options);

// The second stage on the races that give the public's chance of every dog, from each dog's
// first-stage log-strength by a fit that did not see its race (one per dog of the table); none
// when fewer than kRacesPerCoefficient races a coefficient give the public's chances.
std::optional<Stage> FitSecondStage(const RaceTable& races, std::span<const double> log_strengths,
                                    const LogitOptions& options);
// The public's own log-likelihood on those races (its chances renormalised over each field).
double PublicLogLikelihood(const RaceTable& races);

// The discount of each later place: the power of the win strengths that best tells the second
// among the dogs the winner left, and the third among the dogs the first two left. `errors`
// receives their standard errors.
Discounts FitDiscounts(const RaceTable& races, std::span<const double> log_strengths,
                       const LogitOptions& options, Discounts& errors);

}  // namespace chances
