// A fitted model of the winner's chances, as the model file holds it, and its chances for the
// dogs of a race. The first stage rates the dogs on their features (each standardised by the
// mean and spread it had over the races fitted on); where the card gives the public's odds, a
// second stage weighs the first stage's log-strength against the log of the public's chance.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chances/features.h"
#include "chances/harville.h"

namespace chances {

struct FeatureScale {
  Feature feature;
  double mean = 0;
  double spread = 1;
};

// One conditional logit of the model: its coefficients, their standard errors, and how it did
// on the races it was fitted on.
struct Stage {
  std::vector<double> coefficients;
  std::vector<double> standard_errors;
  long races = 0;
  double log_likelihood = 0;
  double even_log_likelihood = 0;  // every dog of a field as likely as any other
  double pseudo_r2() const { return 1 - log_likelihood / even_log_likelihood; }
};

// The later stages' inputs, in their coefficients' order: the first stage's log-strength s, the
// public's log-chance, and two of how s lies in its field (m its mean, t its best): the bend
// (s - m)^2 and the lead (s - m) x (t - m). Races run by times do not give chances that are a
// straight power of a strength: the favourite wins less often than that and the outsider less
// often still, which a bend below 0 follows; and how much a dog's strength counts depends on how
// far the field's best stands clear, which the lead follows.
inline constexpr const char* kShapeInputs[] = {"log_strength", "bend", "lead"};
inline constexpr const char* kSecondStageInputs[] = {"log_strength", "log_public_chance", "bend",
                                                     "lead"};

struct Model {
  static constexpr int kVersion = 2;

  std::vector<FeatureScale> features;
  double ridge = 0;
  Stage first;
  double pseudo_r2_cv = 0;  // the first stage's, each fold scored by a fit without it
  int folds = 5;
  // The first stage's strength bent to the chances, fitted on strengths by fits that did not
  // see the race: the chances where the public's are not known.
  Stage shape;
  std::optional<Stage> second;
  // The public's own chances on the second stage's races: its log-likelihood.
  double public_log_likelihood = 0;
  Discounts discounts;
  Discounts discount_errors;       // their standard errors
  std::vector<std::string> races;  // the names of the races fitted on, in card order
};

// The public's own pseudo-R-squared on the second stage's races, against chances of 1 / n.
double PublicPseudoR2(const Model& model);

// Each dog's log-strength by the first stage.
std::vector<double> FirstStageStrengths(const Model& model, std::span<const DogFeatures> dogs);
// Each dog's bend and lead in its field, from the field's first-stage log-strengths.
struct FieldShape {
  std::vector<double> bend;
  std::vector<double> lead;
};
FieldShape FieldShapeOf(std::span<const double> log_strengths);
// The log-strengths of the field by the later stages, from the first stage's: the second
// stage's where the model has one and `public_chances` holds every dog's (a chance that is not
// above 0, or NaN, is not known), else the shape's.
std::vector<double> LaterStrengths(const Model& model, std::span<const double> first_stage,
                                   std::span<const double> public_chances = {});
// The log-strengths the model gives the field: the first stage's, through the later stages.
std::vector<double> ModelStrengths(const Model& model, std::span<const DogFeatures> dogs,
                                   std::span<const double> public_chances = {});
// Chances from log-strengths: each strength over the field's sum.
std::vector<double> ChancesOf(std::span<const double> log_strengths);
// The win chances of the field's dogs by the model.
std::vector<double> WinChances(const Model& model, std::span<const DogFeatures> dogs,
                               std::span<const double> public_chances = {});

}  // namespace chances
