/*
 * Gathers sums as the races are added and turns them into figures only when asked, so scores can
 * be read at any point. The bootstrap works on per-race terms instead, since it must add them up
 * again for each resample.
 */
#include "chances/scoring.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace chances {

void WinnerScore::Add(std::span<const double> chances, std::size_t winner) {
  ++races_;
  log_likelihood_ += std::log(chances[winner]);
  // The log of 1 / n is -log(n): a field of 8 takes off 2.079.
  even_log_likelihood_ -= std::log(static_cast<double>(chances.size()));
}

double WinnerScore::log_loss() const { return races_ == 0 ? 0 : -log_likelihood_ / races_; }

double WinnerScore::pseudo_r2() const { return PseudoR2(log_likelihood_, even_log_likelihood_); }

double PseudoR2(double log_likelihood, double reference_log_likelihood) {
  return 1 - log_likelihood / reference_log_likelihood;
}

void Calibration::Add(double chance, bool happened) {
  // A chance of 0.37 goes to bin 3; the clamp puts a chance of exactly 1, which would be bin 10,
  // in bin 9.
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
    // With 20 dogs at 0.25, 5 are expected with variance 3.75; if 8 did it, Z is 3 / 1.936 = 1.55.
    if (sums.variance > 0) bin.z = (sums.happened - sums.chance) / std::sqrt(sums.variance);
  }
  return bins;
}

Interval BootstrapInterval(std::span<const double> terms, std::size_t width,
                           const std::function<double(std::span<const double> sums)>& figure,
                           int resamples, std::uint64_t seed, double level) {
  const std::size_t races = width == 0 ? 0 : terms.size() / width;
  if (races == 0 || resamples < 1) throw std::invalid_argument("a bootstrap needs races");
  // The engine's output is fixed by the standard; a draw below `races` is made here, without
  // the library's distributions (which differ between libraries), and without bias.
  std::mt19937_64 engine(seed);
  const std::uint64_t n = races;
  // A multiple of n: draws at or above it are thrown away, so each remainder is equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  auto draw = [&] {
    std::uint64_t x;
    do x = engine();
    while (x >= limit);
    return static_cast<std::size_t>(x % n);
  };
  std::vector<double> figures;
  figures.reserve(static_cast<std::size_t>(resamples));
  std::vector<double> sums(width);
  for (int resample = 0; resample < resamples; ++resample) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::size_t k = 0; k < races; ++k) {
      // A race's terms are drawn together, which keeps a ratio's numerator and denominator from
      // the same races.
      const double* race = terms.data() + draw() * width;
      for (std::size_t c = 0; c < width; ++c) sums[c] += race[c];
    }
    figures.push_back(figure(sums));
  }
  std::sort(figures.begin(), figures.end());
  // For 2000 resamples at 0.95 the tail is 50, so the ends are the sorted figures at 50 and 1949.
  const double tail = (1 - level) / 2 * resamples;
  const auto low = static_cast<std::size_t>(std::floor(tail));
  const auto high = static_cast<std::size_t>(std::ceil(resamples - tail)) - 1;
  return {figures[std::min(low, figures.size() - 1)], figures[std::min(high, figures.size() - 1)]};
}

}  // namespace chances
