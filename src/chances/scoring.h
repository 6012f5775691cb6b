// How well chances did against what happened: the log-loss, the pseudo-R-squared against
// chances of 1 / n or against another set of chances (the public's), the calibration table,
// and a race bootstrap of any figure made of sums over races.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace chances {

// The log-likelihood of the winners, race by race, of one set of chances.
class WinnerScore {
 public:
  // `chances` of the field's dogs, `winner` its place in the field.
  void Add(std::span<const double> chances, std::size_t winner);
  long races() const { return races_; }
  double log_likelihood() const { return log_likelihood_; }
  // Of every dog of each field as likely as any other.
  double even_log_likelihood() const { return even_log_likelihood_; }
  // The mean of -log(the winner's chance).
  double log_loss() const;
  // 1 - log-likelihood / that of 1 / n.
  double pseudo_r2() const;

 private:
  long races_ = 0;
  double log_likelihood_ = 0;
  double even_log_likelihood_ = 0;
};

// 1 - log-likelihood / that of the reference chances: above 0 when these chances did better.
double PseudoR2(double log_likelihood, double reference_log_likelihood);

// Chances cut into ten bins (0-10 %, ..., 90-100 %): in each, how many dogs (a dog of each race
// it ran in), their mean chance, the share of them that did it, and Z, how many standard
// deviations the count that did lies from the count the chances expect.
struct CalibrationBin {
  long races = 0;
  double predicted = 0;
  double observed = 0;
  double z = 0;
};

class Calibration {
 public:
  static constexpr int kBins = 10;
  void Add(double chance, bool happened);
  std::array<CalibrationBin, kBins> Bins() const;

 private:
  struct Sums {
    long count = 0;
    long happened = 0;
    double chance = 0;
    double variance = 0;
  };
  std::array<Sums, kBins> sums_{};
};

struct Interval {
  double low = 0;
  double high = 0;
};

// The middle `level` of a figure over `resamples` race bootstraps: each draws as many races as
// there are, with replacement, and adds up their terms (`terms` holds `width` per race, race
// after race); `figure` works the figure out from those sums. The seed fixes the draws, so the
// same terms give the same interval.
Interval BootstrapInterval(std::span<const double> terms, std::size_t width,
                           const std::function<double(std::span<const double> sums)>& figure,
                           int resamples = 2000, std::uint64_t seed = 20260101,
                           double level = 0.95);

}  // namespace chances
