// The pari-mutuel pools of a race: the public's money on every combination, and what a 2-unit
// ticket on the winning one pays: 2 x (the pool after the take-out) / (the money on it).
#pragma once

#include <span>
#include <vector>

#include "simulate/random_source.h"

namespace simulate {

// The public's view of each dog: sharpness x its estimate of the ability.
std::vector<double> PublicScores(RandomSource& random, std::span<const double> abilities);

// The share of a pool on the dogs finishing first, second (and third) in that order: the public
// sees each place as a race of the dogs left, a dog's strength e^(score x the place's
// discount); the later places are flatter, as they are run out less by class.
double OrderShare(std::span<const double> scores, std::span<const int> order);

struct Payoffs {
  double win = 0;
  double quiniela = 0;
  double perfecta = 0;
  double trifecta = 0;
};

// `order` holds the first three finishers (indexes of `scores`).
Payoffs PoolPayoffs(std::span<const double> scores, std::span<const int, 3> order);

}  // namespace simulate
