// Races drawn from a known conditional logit, for the tests that check a fit finds its truth:
// each dog's inputs drawn at random, its strength exp(b . x), the winner drawn by the chances
// the strengths give, the second and third by the strengths raised to the discounts. The draws
// are the standard engine's with arithmetic of our own, so a seed gives the same races anywhere.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "chances/conditional_logit.h"
#include "chances/harville.h"
#include "chances/race_table.h"

namespace chances_testing {

class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double Normal() {
    const double u = 1 - Uniform(), v = Uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  int Between(int least, int most) {
    return least + static_cast<int>(Uniform() * (most - least + 1));
  }
  // An index drawn with chances proportional to `weights`.
  std::size_t Pick(std::span<const double> weights) {
    double total = 0;
    for (double w : weights) total += w;
    double at = Uniform() * total;
    for (std::size_t k = 0; k + 1 < weights.size(); ++k) {
      if ((at -= weights[k]) < 0) return k;
    }
    return weights.size() - 1;
  }

 private:
  std::mt19937_64 engine_;
};

struct SyntheticRace {
  std::vector<std::array<double, 2>> inputs;  // per dog
  std::vector<double> log_strengths;          // the truth's
  chances::Finish finish;
};

// The first three drawn from the log-strengths: the winner by the strengths, the second and the
// third among the dogs left by the strengths raised to the discounts.
inline chances::Finish DrawFinish(Draws& draws, std::span<const double> log_strengths,
                                  const chances::Discounts& discounts) {
  chances::Finish finish;
  const double powers[] = {1, discounts.second, discounts.third};
  std::vector<double> weights(log_strengths.size());
  for (int place = 0; place < 3 && place < static_cast<int>(log_strengths.size()); ++place) {
    for (std::size_t j = 0; j < weights.size(); ++j) {
      bool home = false;
      for (int p = 0; p < place; ++p) home = home || finish.dogs[p] == static_cast<int>(j);
      weights[j] = home ? 0 : std::exp(powers[place] * log_strengths[j]);
    }
    finish.dogs[place] = static_cast<int>(draws.Pick(weights));
  }
  return finish;
}

// `races` races of 5 to 9 dogs, each dog with inputs x1, x2 of spread 1 correlated 0.4, and
// log-strength truth . x.
inline std::vector<SyntheticRace> SyntheticRaces(std::uint64_t seed, int races,
                                                 std::array<double, 2> truth,
                                                 const chances::Discounts& discounts = {}) {
  Draws draws(seed);
  std::vector<SyntheticRace> drawn(static_cast<std::size_t>(races));
  for (SyntheticRace& race : drawn) {
    const int field = draws.Between(5, 9);
    for (int j = 0; j < field; ++j) {
      const double x1 = draws.Normal();
      const double x2 = 0.4 * x1 + std::sqrt(1 - 0.16) * draws.Normal();
      race.inputs.push_back({x1, x2});
      race.log_strengths.push_back(truth[0] * x1 + truth[1] * x2);
    }
    race.finish = DrawFinish(draws, race.log_strengths, discounts);
  }
  return drawn;
}

// The races as the fit takes them: the inputs, and the winner.
inline chances::RaceSet WinnerSet(const std::vector<SyntheticRace>& races) {
  chances::RaceSet set(2);
  for (const SyntheticRace& race : races) {
    set.AddRace(std::span<const double>(race.inputs.front().data(), 2 * race.inputs.size()),
                static_cast<std::size_t>(race.finish.dogs[0]));
  }
  return set;
}

}  // namespace chances_testing
