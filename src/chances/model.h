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

// The second stage's inputs, in its coefficients' order.
inline constexpr const char* kSecondStageInputs[] = {"log_strength", "log_public_chance"};

struct Model {
  static constexpr int kVersion = 1;

  std::vector<FeatureScale> features;
  double ridge = 0;
  Stage first;
  double pseudo_r2_cv = 0;  // the first stage's, each fold scored by a fit without it
  int folds = 5;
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
// The log-strengths the model gives: the first stage's, combined with the public's chances by
// the second stage where the model has one and `public_chances` holds every dog's.
std::vector<double> ModelStrengths(const Model& model, std::span<const DogFeatures> dogs,
                                   std::span<const double> public_chances = {});
// Chances from log-strengths: each strength over the field's sum.
std::vector<double> ChancesOf(std::span<const double> log_strengths);
// The win chances of the field's dogs by the model.
std::vector<double> WinChances(const Model& model, std::span<const DogFeatures> dogs,
                               std::span<const double> public_chances = {});

}  // namespace chances
