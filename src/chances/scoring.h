// How well chances did against what happened: the log-loss, the pseudo-R-squared against
// chances of 1 / n or against another set of chances (the public's), the calibration table,
// and a race bootstrap of any figure made of sums over races (the backtest's returns too).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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
  double spread = 0;  // of the share that did it, as the chances expect it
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

// The races are drawn again 2,000 times, from a fixed seed, so the same figures always give the
// same interval, on every machine.
inline constexpr int kResamples = 2000;
inline constexpr std::uint64_t kBootstrapSeed = 20250;

// The middle 95 % of a figure over race bootstraps: each draws as many races as there are, with
// replacement, and adds up their terms (`terms` holds `width` per race, race after race);
// `figure` works the figure out from those sums. A resample whose figure is no number (a ratio
// over nothing) is left out; none when there are no races or every resample is left out.
std::optional<Interval> BootstrapInterval(
    std::span<const double> terms, std::size_t width,
    const std::function<double(std::span<const double> sums)>& figure,
    std::uint64_t seed = kBootstrapSeed, int resamples = kResamples);

// The interval of a return on investment, (return - cost) / cost, from each race's cost and
// return (`money` holds the two, race after race).
std::optional<Interval> RoiInterval(std::span<const double> money,
                                    std::uint64_t seed = kBootstrapSeed,
                                    int resamples = kResamples);

}  // namespace chances
