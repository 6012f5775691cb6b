/*
 * Shapes the engine's raw 64-bit outputs into ranges, bell curves and weighted picks; all the
 * methods advance one engine, so an added or reordered draw shifts everything drawn after it.
 */
#include "simulate/random_source.h"

#include <limits>

namespace simulate {

double RandomSource::Uniform() {
  constexpr double kStep = 1.0 / 9007199254740992.0;  // 2^-53
  return static_cast<double>(engine_() >> 11) * kStep;
}

int RandomSource::Below(int n) {
  const auto range = static_cast<std::uint64_t>(n);
  // Draws past the last whole multiple of n are drawn again, so no value is favoured.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                              std::numeric_limits<std::uint64_t>::max() % range;
  // For n = 10 the remainder is 5, so the six highest values are drawn again.
  std::uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<int>(draw % range);
}

double RandomSource::Normal() {
  double sum = 0;
  for (int k = 0; k < 12; ++k) sum += Uniform();
  return sum - 6;
}

int RandomSource::Weighted(std::span<const double> weights) {
  double total = 0;
  for (double weight : weights) total += weight;
  const double draw = Uniform() * total;
  double below = 0;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    below += weights[k];
    if (draw < below) return static_cast<int>(k);
  }
  // The product can round up to the total itself, which no sum exceeds.
  return static_cast<int>(weights.size()) - 1;
}

}  // namespace simulate
