#include "chances/scoring.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chances {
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

void WinnerScore::Add(std::span<const double> chances, std::size_t winner) {
  ++races_;
  log_likelihood_ += std::log(chances[winner]);
  even_log_likelihood_ -= std::log(static_cast<double>(chances.size()));
}

double WinnerScore::log_loss() const { return races_ == 0 ? 0 : -log_likelihood_ / races_; }

double WinnerScore::pseudo_r2() const { return PseudoR2(log_likelihood_, even_log_likelihood_); }

double PseudoR2(double log_likelihood, double reference_log_likelihood) {
  return 1 - log_likelihood / reference_log_likelihood;
}

void Calibration::Add(double chance, bool happened) {
  const int bin = std::clamp(static_cast<int>(chance * kBins), 0, kBins - 1);
  Sums& sums = sums_[bin];
  ++sums.count;
  sums.happened += happened ? 1 : 0;
  sums.chance += chance;
  sums.variance += chance * (1 - chance);
}

std::array<CalibrationBin, Calibration::kBins> Calibration::Bins() const {
  std::array<CalibrationBin, kBins> bins{};
  for (int k = 0; k < kBins; ++k) {
    const Sums& sums = sums_[k];
    CalibrationBin& bin = bins[k];
    bin.races = sums.count;
    if (sums.count == 0) continue;
    bin.predicted = sums.chance / sums.count;
    bin.observed = static_cast<double>(sums.happened) / sums.count;
    if (sums.variance > 0) bin.z = (sums.happened - sums.chance) / std::sqrt(sums.variance);
    bin.spread = std::sqrt(sums.variance) / sums.count;
  }
  return bins;
}

std::optional<Interval> BootstrapInterval(
    std::span<const double> terms, std::size_t width,
    const std::function<double(std::span<const double> sums)>& figure, std::uint64_t seed,
    int resamples) {
  const std::size_t races = width == 0 ? 0 : terms.size() / width;
  if (races == 0 || resamples < 1) return std::nullopt;
  Draws draws(seed);
  std::vector<double> figures;
  figures.reserve(static_cast<std::size_t>(resamples));
  std::vector<double> sums(width);
  for (int resample = 0; resample < resamples; ++resample) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::size_t k = 0; k < races; ++k) {
      const double* race = terms.data() + draws.Below(races) * width;
      for (std::size_t c = 0; c < width; ++c) sums[c] += race[c];
    }
    const double value = figure(sums);
    if (std::isfinite(value)) figures.push_back(value);
  }
  if (figures.empty()) return std::nullopt;
  std::sort(figures.begin(), figures.end());
  return Interval{Quantile(figures, 0.025), Quantile(figures, 0.975)};
}

std::optional<Interval> RoiInterval(std::span<const double> money, std::uint64_t seed,
                                    int resamples) {
  return BootstrapInterval(
      money, 2, [](std::span<const double> sums) { return (sums[1] - sums[0]) / sums[0]; }, seed,
      resamples);
}

}  // namespace chances
