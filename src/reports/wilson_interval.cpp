#include "reports/wilson_interval.h"

#include <algorithm>
#include <cmath>

namespace reports {
namespace {

// The normal quantile of 0.975.
constexpr double kZ = 1.959963984540054;

}  // namespace

std::optional<Interval> WilsonInterval(long hits, long races) {
  if (races <= 0 || hits < 0 || hits > races) return std::nullopt;
  const double n = static_cast<double>(races);
  const double p = static_cast<double>(hits) / n;
  const double z2 = kZ * kZ;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // At 0 and at every hit the bound is exactly the end of the range, not a rounding of it.
  Interval interval{std::max(0.0, centre - half), std::min(1.0, centre + half)};
  if (hits == 0) interval.low = 0;
  if (hits == races) interval.high = 1;
  return interval;
}

}  // namespace reports
