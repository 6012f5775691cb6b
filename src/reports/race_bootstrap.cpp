#include "reports/race_bootstrap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reports {
namespace {

// SplitMix64: small, fast, and the same numbers from the same seed everywhere.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  // A number from 0 to n - 1, by multiplying rather than by a remainder.
  std::size_t Below(std::size_t n) {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(z) * n) >> 64);
  }

 private:
  std::uint64_t state_;
};

// The value at `share` of the sorted values, between the two nearest by a straight line.
double Quantile(const std::vector<double>& sorted, double share) {
  const double at = share * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(at));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double part = at - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * part;
}

}  // namespace

std::optional<Interval> RoiInterval(std::span<const RaceMoney> races, std::uint64_t seed,
                                    int resamples) {
  if (races.empty() || resamples < 1) return std::nullopt;
  Draws draws(seed);
  std::vector<double> rois;
  rois.reserve(static_cast<std::size_t>(resamples));
  for (int resample = 0; resample < resamples; ++resample) {
    double cost = 0;
    double returned = 0;
    for (std::size_t i = 0; i < races.size(); ++i) {
      const RaceMoney& race = races[draws.Below(races.size())];
      cost += race.cost;
      returned += race.returned;
    }
    if (cost > 0) rois.push_back((returned - cost) / cost);
  }
  if (rois.empty()) return std::nullopt;
  std::sort(rois.begin(), rois.end());
  return Interval{Quantile(rois, 0.025), Quantile(rois, 0.975)};
}

}  // namespace reports
