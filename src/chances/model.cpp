/*
 * Turns a field's features into win chances through log-strengths. WinChances calls
 * ModelStrengths, which starts from the weighted sum of standardised features and blends in the
 * public's log chances where it can, and ChancesOf then scales the result to sum to 1.
 */
#include "chances/model.h"

#include <algorithm>
#include <cmath>

namespace chances {

double PublicPseudoR2(const Model& model) {
  return 1 - model.public_log_likelihood / model.second->even_log_likelihood;
}

std::vector<double> FirstStageStrengths(const Model& model, std::span<const DogFeatures> dogs) {
  std::vector<double> strengths(dogs.size(), 0.0);
  for (std::size_t d = 0; d < dogs.size(); ++d) {
    for (std::size_t k = 0; k < model.features.size(); ++k) {
      const FeatureScale& scale = model.features[k];
      const double x =
          (dogs[d][static_cast<std::size_t>(scale.feature)] - scale.mean) / scale.spread;
      strengths[d] += model.first.coefficients[k] * x;
    }
  }
  return strengths;
}

std::vector<double> ModelStrengths(const Model& model, std::span<const DogFeatures> dogs,
                                   std::span<const double> public_chances) {
  std::vector<double> strengths = FirstStageStrengths(model, dogs);
  // A span of another length than the field's, such as the empty default, leaves the first stage's
  // strengths to stand alone.
  if (!model.second || public_chances.size() != dogs.size()) return strengths;
  const std::vector<double>& c = model.second->coefficients;
  for (std::size_t d = 0; d < dogs.size(); ++d) {
    strengths[d] = c[0] * strengths[d] + c[1] * std::log(public_chances[d]);
  }
  return strengths;
}

std::vector<double> ChancesOf(std::span<const double> log_strengths) {
  std::vector<double> chances(log_strengths.size());
  if (log_strengths.empty()) return chances;
  // Taking the largest off first leaves the ratios as they were and keeps exp at 1 or below: 800
  // and 800 become 1 and 1, so half each, where exp(800) would overflow.
  const double top = *std::max_element(log_strengths.begin(), log_strengths.end());
  double total = 0;
  for (std::size_t d = 0; d < chances.size(); ++d) {
    chances[d] = std::exp(log_strengths[d] - top);
    total += chances[d];
  }
  for (double& chance : chances) chance /= total;
  return chances;
}

std::vector<double> WinChances(const Model& model, std::span<const DogFeatures> dogs,
                               std::span<const double> public_chances) {
  return ChancesOf(ModelStrengths(model, dogs, public_chances));
}

}  // namespace chances
