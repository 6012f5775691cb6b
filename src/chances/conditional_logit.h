// The conditional logit of the dog that finishes in a place: each dog of the field has the
// strength exp(b . x) of its inputs x, and its chance is its strength over the field's sum. Fitted
// by maximum likelihood with Newton's method and a line search (the log-likelihood is concave),
// each step solved with Eigen; the standard errors from the inverse of the Hessian at the top.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace chances {

// Races as the fit sees them: each field's dogs with their inputs, and the dog that finished
// in the place being fitted (the winner; or, for a discount, the second among the dogs the winner
// left).
class RaceSet {
 public:
  explicit RaceSet(std::size_t width) : width_(width) {}

  // A field of inputs.size() / width dogs, dog after dog; `chosen` is its place in the field.
  void AddRace(std::span<const double> inputs, std::size_t chosen);

  std::size_t width() const { return width_; }
  std::size_t races() const { return chosen_.size(); }
  std::size_t dogs() const { return starts_.back(); }
  // The dogs of race r are [first_dog(r), first_dog(r + 1)).
  std::size_t first_dog(std::size_t race) const { return starts_[race]; }
  std::size_t chosen(std::size_t race) const { return chosen_[race]; }  // within the field
  const double* inputs(std::size_t dog) const { return values_.data() + dog * width_; }
  double input(std::size_t dog, std::size_t k) const { return values_[dog * width_ + k]; }

  // The races of `races`, in that order.
  RaceSet Subset(std::span<const std::size_t> races) const;

 private:
  std::size_t width_;
  std::vector<double> values_;
  std::vector<std::size_t> starts_{0};
  std::vector<std::size_t> chosen_;
};

// The log-likelihood of the chosen dogs at one set of coefficients, with its gradient and
// Hessian (width x width, row after row) when asked for.
struct LogLikelihood {
  double value = 0;
  std::vector<double> gradient;
  std::vector<double> hessian;
};

// Worked out in blocks of races on up to `threads` threads (0: as many as a card is read on);
// the blocks are added in order, so the figures do not depend on the threads.
LogLikelihood EvaluateLogLikelihood(const RaceSet& races, std::span<const double> coefficients,
                                    bool derivatives, unsigned threads = 0);
// Each dog's log-strength b . x, dog after dog.
std::vector<double> LogStrengths(const RaceSet& races, std::span<const double> coefficients);
// The log-likelihood of every dog of a field being as likely as any other.
double EvenLogLikelihood(const RaceSet& races);

struct LogitOptions {
  double ridge = 0;  // the penalty ridge / 2 x |b|^2 taken off the log-likelihood
  int most_iterations = 100;
  unsigned threads = 0;
  std::vector<std::string> names;  // the inputs' names for the errors; "input 1"... when empty
};

struct LogitFit {
  std::vector<double> coefficients;
  std::vector<double> standard_errors;
  double log_likelihood = 0;       // of the races, without the ridge's penalty
  double even_log_likelihood = 0;  // of every dog of a field as likely as any other
  int iterations = 0;
  double pseudo_r2() const { return 1 - log_likelihood / even_log_likelihood; }
};

// A fit that cannot give a model, with the cause in words.
class FitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The maximum-likelihood coefficients, from `start` (zeros when empty). Throws FitError when the
// maximum is not found: the inputs collinear, or a coefficient growing without bound (an input
// that parts the chosen dogs from the others outright).
LogitFit FitConditionalLogit(const RaceSet& races, const LogitOptions& options,
                             std::span<const double> start = {});

}  // namespace chances
