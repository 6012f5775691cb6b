/*
 * Fits a conditional logit, where a dog's chance of being the chosen one is exp(b.x) over the sum
 * of exp(b.x) in its race. FitConditionalLogit first refuses inputs that carry no information,
 * then climbs the log-likelihood, less a ridge penalty, by Newton steps. For each step
 * EvaluateLogLikelihood sums the value and derivatives over blocks of races shared among threads,
 * and NewtonSystem solves for the direction. Collinear inputs, a separation or a climb that stalls
 * end in a FitError rather than in doubtful coefficients.
 */
#include "chances/conditional_logit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

#include "cards/card_reader.h"

namespace chances {
namespace {

// Races are added up a block at a time, each block on its own and the blocks in order.
constexpr std::size_t kBlockRaces = 2048;
// Newton's method stops when the step would add less than this (relative to the
// log-likelihood's size) to the log-likelihood.
constexpr double kTolerance = 1e-10;
// A coefficient that makes one spread of its input worth more than e^kMostSwing in strength is
// not a finite maximum but a separation. The steps may go twice as far on their way, so that a
// separation shows as a climb that stops at the wall rather than as an overflow.
constexpr double kMostSwing = 15;
// A pivot this small against the largest, on the inputs' own scales, is a zero: the inputs are
// collinear.
constexpr double kSingular = 1e-11;
// The last try is 2^-59 of the full step, far below what a double can resolve next to a
// coefficient of like size.
constexpr int kMostHalvings = 60;

// The log-likelihood of some races with its derivatives, whose vectors stay empty when only the
// value is wanted.
struct Sums {
  double value = 0;
  std::vector<double> gradient;
  std::vector<double> hessian;  // the upper triangle is filled

  // The loops run over this object's sizes, so both sides must come from EmptySums with the same
  // arguments.
  void Add(const Sums& other) {
    value += other.value;
    for (std::size_t k = 0; k < gradient.size(); ++k) gradient[k] += other.gradient[k];
    for (std::size_t k = 0; k < hessian.size(); ++k) hessian[k] += other.hessian[k];
  }
};

// One block of races; `strength` and `mean` are scratch.
void AddBlock(const RaceSet& races, std::size_t begin, std::size_t end, const double* b,
              bool derivatives, Sums& sums, std::vector<double>& strength,
              std::vector<double>& mean) {
  const std::size_t width = races.width();
  const double* const inputs = races.inputs(0);
  for (std::size_t race = begin; race < end; ++race) {
    const std::size_t first = races.first_dog(race);
    const std::size_t field = races.first_dog(race + 1) - first;
    // The scratch only grows, so entries past `field` may be left from a larger race and must not
    // be read.
    if (strength.size() < field) strength.resize(field);
    double top = -HUGE_VAL;
    for (std::size_t j = 0; j < field; ++j) {
      const double* x = inputs + (first + j) * width;
      double u = 0;
      for (std::size_t k = 0; k < width; ++k) u += b[k] * x[k];
      strength[j] = u;
      top = std::max(top, u);
    }
    double total = 0;
    // Read now, because the next loop overwrites the strengths with their exponentials.
    const double chosen = strength[races.chosen(race)];
    for (std::size_t j = 0; j < field; ++j) {
      // Taking off the largest strength makes the greatest exponential 1, so large strengths
      // cannot overflow: 1000 and 998 become 1 and 0.135.
      strength[j] = std::exp(strength[j] - top);
      total += strength[j];
    }
    // The shift by `top` cancels out. With strengths 2, 1, 0 and the second dog chosen, this is 1
    // - 2 - log(1.503) = -1.408, the log of its chance 0.245.
    sums.value += chosen - top - std::log(total);
    if (!derivatives) continue;
    std::fill(mean.begin(), mean.end(), 0.0);
    for (std::size_t j = 0; j < field; ++j) {
      const double p = strength[j] / total;
      const double* x = inputs + (first + j) * width;
      for (std::size_t a = 0; a < width; ++a) {
        const double weighted = p * x[a];
        mean[a] += weighted;
        double* row = sums.hessian.data() + a * width;
        // A race's Hessian is minus the covariance of its inputs under the chances p. This takes
        // off the mean of the products; the product of the means is added back below, once `mean`
        // is complete.
        for (std::size_t c = a; c < width; ++c) row[c] -= weighted * x[c];
      }
    }
    const double* x = inputs + (first + races.chosen(race)) * width;
    for (std::size_t a = 0; a < width; ++a) {
      // The gradient is the chosen dog's inputs less what the chances expect, so it vanishes where
      // the two balance over all races.
      sums.gradient[a] += x[a] - mean[a];
      double* row = sums.hessian.data() + a * width;
      for (std::size_t c = a; c < width; ++c) row[c] += mean[a] * mean[c];
    }
  }
}

Sums EmptySums(std::size_t width, bool derivatives) {
  Sums sums;
  if (derivatives) {
    sums.gradient.assign(width, 0.0);
    sums.hessian.assign(width * width, 0.0);
  }
  return sums;
}

std::string NameOf(const LogitOptions& options, std::size_t k) {
  if (k < options.names.size()) return options.names[k];
  return "input " + std::to_string(k + 1);
}

// Each input's spread over all the dogs, after refusing one that is the same for every dog, or
// the same within every field (which cannot tell a field's dogs apart).
std::vector<double> CheckedSpreads(const RaceSet& races, const LogitOptions& options) {
  const std::size_t width = races.width();
  std::vector<double> mean(width, 0.0), spread(width, 0.0), within(width, 0.0);
  for (std::size_t dog = 0; dog < races.dogs(); ++dog) {
    for (std::size_t k = 0; k < width; ++k) mean[k] += races.input(dog, k);
  }
  for (std::size_t k = 0; k < width; ++k) mean[k] /= static_cast<double>(races.dogs());
  for (std::size_t race = 0; race < races.races(); ++race) {
    const std::size_t first = races.first_dog(race), end = races.first_dog(race + 1);
    for (std::size_t k = 0; k < width; ++k) {
      double field_mean = 0;
      for (std::size_t dog = first; dog < end; ++dog) field_mean += races.input(dog, k);
      field_mean /= static_cast<double>(end - first);
      for (std::size_t dog = first; dog < end; ++dog) {
        const double x = races.input(dog, k);
        spread[k] += (x - mean[k]) * (x - mean[k]);
        within[k] += (x - field_mean) * (x - field_mean);
      }
    }
  }
  for (std::size_t k = 0; k < width; ++k) {
    spread[k] = std::sqrt(spread[k] / static_cast<double>(races.dogs()));
    const double scale = std::abs(mean[k]) + spread[k];
    // The tests are written as "not greater" so that a NaN is refused as well, and the limit is
    // relative so that an input's units do not matter.
    if (!(spread[k] > 1e-12 * scale) || !std::isfinite(spread[k])) {
      throw FitError(NameOf(options, k) + " is the same for every dog, so it says nothing");
    }
    // An input that is 3 for all of one field and 7 for all of another has a spread, but it adds
    // the same to each strength in a race and cancels out of the chances.
    if (!(std::sqrt(within[k] / static_cast<double>(races.dogs())) > 1e-12 * scale)) {
      throw FitError(NameOf(options, k) +
                     " never differs between the dogs of one race, so it cannot tell them apart");
    }
  }
  return spread;
}

// The matrix -H (the Hessian with the ridge), positive definite at every b unless the inputs are
// collinear; it is solved on the inputs' own scales so that their units do not matter.
class NewtonSystem {
 public:
  // Copies the matrix, so the vector need not outlive the object. The matrix is symmetric, so
  // reading row-wise data column by column makes no difference.
  NewtonSystem(const std::vector<double>& minus_hessian, std::size_t width)
      : matrix_(Eigen::Map<const Eigen::MatrixXd>(minus_hessian.data(), width, width)) {
    // Scaling by one over the root of the diagonal puts ones on the diagonal: entries 4 and 100
    // give scales 0.5 and 0.1. A diagonal of zero or less gives an infinite scale, which the
    // allFinite test turns into not ok.
    scale_ = matrix_.diagonal().cwiseMax(0.0).cwiseSqrt().cwiseInverse();
    const Eigen::MatrixXd scaled = scale_.asDiagonal() * matrix_ * scale_.asDiagonal();
    ldlt_.compute(scaled);
    const Eigen::VectorXd pivots = ldlt_.vectorD();
    ok_ = ldlt_.info() == Eigen::Success && scale_.allFinite() && pivots.minCoeff() > 0 &&
          pivots.minCoeff() > kSingular * pivots.maxCoeff();
  }
  bool ok() const { return ok_; }
  // With S the scales and M the matrix, what was factored is SMS, so M's solution is S times the
  // solution for S times the right side. Use it only when ok() holds.
  Eigen::VectorXd Solve(const Eigen::VectorXd& right) const {
    return scale_.asDiagonal() * ldlt_.solve(scale_.asDiagonal() * right);
  }
  // The diagonal of the inverse: the variances of the coefficients.
  Eigen::VectorXd InverseDiagonal() const {
    const Eigen::Index width = matrix_.rows();
    const Eigen::MatrixXd inverse = ldlt_.solve(Eigen::MatrixXd::Identity(width, width));
    // The scale enters twice, as it stands on both sides of the factored matrix.
    return scale_.cwiseProduct(scale_).cwiseProduct(inverse.diagonal());
  }
  // The matrix without input k.
  NewtonSystem Without(std::size_t k) const {
    const std::size_t width = static_cast<std::size_t>(matrix_.rows());
    std::vector<double> rest;
    for (std::size_t c = 0; c < width; ++c) {
      for (std::size_t r = 0; r < width; ++r) {
        if (r != k && c != k)
          rest.push_back(matrix_(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)));
      }
    }
    return NewtonSystem(rest, width - 1);
  }

 private:
  Eigen::MatrixXd matrix_;
  Eigen::VectorXd scale_;
  Eigen::LDLT<Eigen::MatrixXd> ldlt_;
  bool ok_ = false;
};

// Names the first input whose removal makes the system solvable. If the third is the sum of the
// first two, the first is named, though dropping any of the three would do. With two separate
// dependencies no single removal helps, and the general message is thrown.
[[noreturn]] void Collinear(const NewtonSystem& system, std::size_t width,
                            const LogitOptions& options) {
  for (std::size_t k = 0; k < width && width > 1; ++k) {
    if (system.Without(k).ok()) {
      throw FitError(NameOf(options, k) +
                     " is a combination of the other inputs (collinear); leave it out or give a "
                     "ridge");
    }
  }
  throw FitError("the inputs are collinear; leave some out or give a ridge");
}

[[noreturn]] void Unbounded(std::size_t k, const LogitOptions& options) {
  throw FitError("the fit does not converge: the coefficient of " + NameOf(options, k) +
                 " grows without bound (it parts the chosen dogs from the others outright)");
}

}  // namespace

// `inputs` holds the dogs one after another, `width_` values each, and `chosen` counts from 0
// within the field. starts_ gains the index just past this race, where the next begins: with a
// width of 2, six values in the first race push 3.
void RaceSet::AddRace(std::span<const double> inputs, std::size_t chosen) {
  values_.insert(values_.end(), inputs.begin(), inputs.end());
  starts_.push_back(values_.size() / width_);
  chosen_.push_back(chosen);
}

// Races are copied in the order given, and one listed twice is added twice.
RaceSet RaceSet::Subset(std::span<const std::size_t> races) const {
  RaceSet subset(width_);
  for (std::size_t race : races) {
    const std::size_t first = starts_[race], end = starts_[race + 1];
    subset.AddRace(std::span<const double>(values_.data() + first * width_, (end - first) * width_),
                   chosen_[race]);
  }
  return subset;
}

LogLikelihood EvaluateLogLikelihood(const RaceSet& races, std::span<const double> coefficients,
                                    bool derivatives, unsigned threads) {
  const std::size_t width = races.width();
  // Rounded up, so 5000 races make 3 blocks, the last one short.
  const std::size_t blocks = (races.races() + kBlockRaces - 1) / kBlockRaces;
  std::vector<Sums> partial(blocks, EmptySums(width, derivatives));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::vector<double> strength, mean(width);
    // The counter gives each block to one thread, so partial[block] is written without a lock.
    for (std::size_t block; (block = next.fetch_add(1)) < blocks;) {
      const std::size_t begin = block * kBlockRaces;
      AddBlock(races, begin, std::min(begin + kBlockRaces, races.races()), coefficients.data(),
               derivatives, partial[block], strength, mean);
    }
  };
  if (threads == 0) threads = cards::CardReading::CardThreads();
  // The calling thread works too, so 8 threads and 3 blocks need 2 helpers. With no blocks nothing
  // is taken off, as the unsigned count would wrap below zero.
  const std::size_t helpers = std::min<std::size_t>(threads, blocks) - (blocks > 0 ? 1 : 0);
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();

  Sums total = EmptySums(width, derivatives);
  // Fixed blocks added in a fixed order round the same way whatever the number of threads.
  for (const Sums& block : partial) total.Add(block);
  LogLikelihood result{total.value, std::move(total.gradient), std::move(total.hessian)};
  if (derivatives) {
    // AddBlock fills only the entries with c >= a; the rest are mirrored, so that callers get the
    // whole matrix.
    for (std::size_t a = 0; a < width; ++a) {
      for (std::size_t c = 0; c < a; ++c)
        result.hessian[a * width + c] = result.hessian[c * width + a];
    }
  }
  return result;
}

// These are not chances yet: only differences within a race matter, and exponentials over their
// sum in the race give the chances.
std::vector<double> LogStrengths(const RaceSet& races, std::span<const double> coefficients) {
  std::vector<double> strengths(races.dogs());
  for (std::size_t dog = 0; dog < races.dogs(); ++dog) {
    const double* x = races.inputs(dog);
    double u = 0;
    for (std::size_t k = 0; k < races.width(); ++k) u += coefficients[k] * x[k];
    strengths[dog] = u;
  }
  return strengths;
}

// Each race adds -log(n): fields of 8 and 6 give -2.079 - 1.792 = -3.871.
double EvenLogLikelihood(const RaceSet& races) {
  double value = 0;
  for (std::size_t race = 0; race < races.races(); ++race) {
    value -= std::log(static_cast<double>(races.first_dog(race + 1) - races.first_dog(race)));
  }
  return value;
}

LogitFit FitConditionalLogit(const RaceSet& races, const LogitOptions& options,
                             std::span<const double> start) {
  const std::size_t width = races.width();
  // Must come before CheckedSpreads, which divides by the number of dogs.
  if (races.races() == 0) throw FitError("there is no race to fit on");
  const std::vector<double> spreads = CheckedSpreads(races, options);
  if (!start.empty() && start.size() != width) {
    throw std::invalid_argument("a start of " + std::to_string(start.size()) +
                                " coefficients for " + std::to_string(width) + " inputs");
  }
  std::vector<double> b(width, 0.0);
  if (!start.empty()) std::copy(start.begin(), start.end(), b.begin());

  // The log-likelihood less the ridge's penalty, with its derivatives.
  auto objective = [&](const std::vector<double>& at, bool derivatives) {
    LogLikelihood f = EvaluateLogLikelihood(races, at, derivatives, options.threads);
    for (std::size_t k = 0; k < width; ++k) {
      // The penalty's second derivative adds the ridge to the diagonal of -H, which is why a ridge
      // can make collinear inputs solvable. It weighs the coefficients as they stand, whatever the
      // spread of their inputs.
      f.value -= options.ridge / 2 * at[k] * at[k];
      if (!derivatives) continue;
      f.gradient[k] -= options.ridge * at[k];
      f.hessian[k * width + k] -= options.ridge;
    }
    return f;
  };
  // Gives the first coefficient whose size times its input's spread passes `swing`; a NaN counts
  // as passing. A coefficient of 4 on a spread of 5 swings 20: too much for a final answer, but
  // allowed on the way.
  auto beyond = [&](const std::vector<double>& at, double swing) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < width; ++k) {
      if (!(std::abs(at[k]) * spreads[k] <= swing)) return k;
    }
    return std::nullopt;
  };

  LogitFit fit;
  for (int iteration = 1;; ++iteration) {
    if (iteration > options.most_iterations) {
      if (const auto k = beyond(b, kMostSwing)) Unbounded(*k, options);
      throw FitError("the fit does not converge in " + std::to_string(options.most_iterations) +
                     " Newton steps");
    }
    LogLikelihood f = objective(b, true);
    std::vector<double> minus_hessian(f.hessian.size());
    for (std::size_t k = 0; k < minus_hessian.size(); ++k) minus_hessian[k] = -f.hessian[k];
    const NewtonSystem system(minus_hessian, width);
    if (!system.ok()) Collinear(system, width, options);
    const Eigen::VectorXd gradient = Eigen::Map<const Eigen::VectorXd>(f.gradient.data(), width);
    const Eigen::VectorXd step = system.Solve(gradient);
    const double decrement = gradient.dot(step);  // twice what the full step gains, near the top
    fit.iterations = iteration;
    // At a log-likelihood of -5000 the limit is 5e-7; the floor of 1 keeps it from shrinking to
    // nothing near zero.
    if (decrement <= kTolerance * std::max(1.0, std::abs(f.value))) {
      // Under a separation the slope also fades far out, so a small decrement alone does not prove
      // a finite maximum.
      if (const auto k = beyond(b, kMostSwing)) Unbounded(*k, options);
      // The final step is not taken, so these variances belong to the same b that is returned; the
      // ridge is part of them.
      const Eigen::VectorXd variances = system.InverseDiagonal();
      fit.coefficients = b;
      fit.standard_errors.resize(width);
      for (std::size_t k = 0; k < width; ++k) {
        fit.standard_errors[k] = std::sqrt(std::max(0.0, variances[static_cast<Eigen::Index>(k)]));
      }
      break;
    }
    // Halve the step until it gains a part of what the quadratic promises.
    double t = 1;
    std::vector<double> next(width);
    bool moved = false;
    for (int halving = 0; halving < kMostHalvings; ++halving, t /= 2) {
      for (std::size_t k = 0; k < width; ++k)
        next[k] = b[k] + t * step[static_cast<Eigen::Index>(k)];
      if (beyond(next, 2 * kMostSwing)) continue;
      // A step must gain at least 1e-4 of t times the decrement: with a decrement of 2 and t =
      // 0.5, that is 0.0001. A NaN value fails the test and the step is halved again.
      if (objective(next, false).value >= f.value + 1e-4 * t * decrement) {
        moved = true;
        break;
      }
    }
    if (!moved) throw FitError("the fit does not converge: no step along Newton's direction gains");
    b = next;
  }
  // Evaluated again without the ridge's penalty, so that it can be set against the even chances'
  // log-likelihood.
  fit.log_likelihood = EvaluateLogLikelihood(races, fit.coefficients, false, options.threads).value;
  fit.even_log_likelihood = EvenLogLikelihood(races);
  return fit;
}

}  // namespace chances
