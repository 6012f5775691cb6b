#include "simulate/win_chances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "simulate/normal_curve.h"

namespace simulate {
namespace {

// Past this many spreads from every mean the curves hold less than 10^-15.
constexpr double kReach = 8;
constexpr double kStepsPerSpread = 3;

}  // namespace

std::vector<double> WinChances(std::span<const RunBelief> runs) {
  const std::size_t n = runs.size();
  if (n == 0 || n > kMostRunners) throw std::invalid_argument("WinChances: runners");
  std::vector<double> chances(n, 0.0);
  if (n == 1) {
    chances[0] = 1;
    return chances;
  }
  // The best run lies above every runner's low end, the highest of them, and below the highest
  // high end.
  double low = -1e300, high = -1e300, narrowest = 1e300;
  std::array<double, kMostRunners> inverse{};
  for (std::size_t i = 0; i < n; ++i) {
    low = std::max(low, runs[i].mean - kReach * runs[i].spread);
    high = std::max(high, runs[i].mean + kReach * runs[i].spread);
    narrowest = std::min(narrowest, runs[i].spread);
    inverse[i] = 1 / runs[i].spread;
  }
  const double step = narrowest / kStepsPerSpread;
  const int steps = static_cast<int>(std::ceil((high - low) / step));
  const NormalCurve& curve = TheNormalCurve();
  std::array<double, kMostRunners> below{}, density{}, before{};
  for (int k = 0; k <= steps; ++k) {
    const double x = low + k * step;
    for (std::size_t i = 0; i < n; ++i) {
      const NormalPoint point = curve.At((x - runs[i].mean) * inverse[i]);
      below[i] = point.below;
      density[i] = point.density * inverse[i];
    }
    // The product of the others' shares below x, from the runners before i and those after.
    double product = 1;
    for (std::size_t i = 0; i < n; ++i) {
      before[i] = product;
      product *= below[i];
    }
    double after = 1;
    for (std::size_t i = n; i-- > 0;) {
      chances[i] += density[i] * before[i] * after;
      after *= below[i];
    }
  }
  double total = 0;
  for (double chance : chances) total += chance;
  for (double& chance : chances) chance /= total;
  return chances;
}

}  // namespace simulate
