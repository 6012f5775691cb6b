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

FieldShape FieldShapeOf(std::span<const double> log_strengths) {
  double mean = 0;
  for (double s : log_strengths) mean += s;
  mean /= static_cast<double>(log_strengths.size());
  const double best = *std::max_element(log_strengths.begin(), log_strengths.end());
  FieldShape shape;
  for (double s : log_strengths) {
    shape.bend.push_back((s - mean) * (s - mean));
    shape.lead.push_back((s - mean) * (best - mean));
  }
  return shape;
}

std::vector<double> LaterStrengths(const Model& model, std::span<const double> first_stage,
                                   std::span<const double> public_chances) {
  std::vector<double> strengths(first_stage.size());
  if (first_stage.empty()) return strengths;
  const FieldShape shape = FieldShapeOf(first_stage);
  const bool every_dog = public_chances.size() == first_stage.size() &&
                         std::all_of(public_chances.begin(), public_chances.end(),
                                     [](double chance) { return chance > 0; });
  for (std::size_t d = 0; d < strengths.size(); ++d) {
    if (model.second && every_dog) {
      const std::vector<double>& c = model.second->coefficients;
      strengths[d] = c[0] * first_stage[d] + c[1] * std::log(public_chances[d]) +
                     c[2] * shape.bend[d] + c[3] * shape.lead[d];
    } else {
      const std::vector<double>& c = model.shape.coefficients;
      strengths[d] = c[0] * first_stage[d] + c[1] * shape.bend[d] + c[2] * shape.lead[d];
    }
  }
  return strengths;
}

std::vector<double> ModelStrengths(const Model& model, std::span<const DogFeatures> dogs,
                                   std::span<const double> public_chances) {
  return LaterStrengths(model, FirstStageStrengths(model, dogs), public_chances);
}

std::vector<double> ChancesOf(std::span<const double> log_strengths) {
  std::vector<double> chances(log_strengths.size());
  if (log_strengths.empty()) return chances;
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
