/*
 * Gives a runner its values at four points of a race and turns such values into places, gaps and a
 * finishing order. Of equal values the lower index goes first in both StandingOf and FinishOrder,
 * so the two agree.
 */
#include "simulate/field_run.h"

#include <algorithm>
#include <numeric>

namespace simulate {

Runner MakeRunner(RandomSource& random, double ability) {
  return {ability, kEarlyShare * ability + kEarlyTrait * random.Normal()};
}

void FieldRun::Set(std::size_t runner, double break_value, double finish_value) {
  off[runner] = break_value;
  // A break of 10 and a finish of 20 give 14 here and 17.5 in the stretch.
  eighth[runner] = 0.6 * break_value + 0.4 * finish_value;
  stretch[runner] = 0.25 * break_value + 0.75 * finish_value;
  finish[runner] = finish_value;
}

// For 5, 7, 7 runner 1 is first with gap 0, runner 2 second with gap 0, runner 0 third with gap 2.
Standing StandingOf(std::span<const double> values, std::size_t r) {
  Standing standing;
  double best_other = -1e300;
  for (std::size_t other = 0; other < values.size(); ++other) {
    if (other == r) continue;
    // Counted without a branch, which the values' order would make a guess.
    standing.place += static_cast<int>(values[other] > values[r]) +
                      static_cast<int>(values[other] == values[r]) * static_cast<int>(other < r);
    best_other = std::max(best_other, values[other]);
  }
  standing.gap = standing.place == 1 ? values[r] - best_other : best_other - values[r];
  return standing;
}

std::vector<int> FinishOrder(std::span<const double> finish) {
  std::vector<int> order(finish.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so equal values keep the index order set by iota.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return finish[static_cast<std::size_t>(a)] > finish[static_cast<std::size_t>(b)];
  });
  return order;
}

}  // namespace simulate
