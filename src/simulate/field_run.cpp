/*
 * Simulates one race and reads results out of it. RunField turns runners into four parallel lists,
 * indexed like the input, and PlaceOf, GapOf and FinishOrder each work on one such list.
 */
#include "simulate/field_run.h"

#include <algorithm>
#include <numeric>

#include "simulate/model.h"

namespace simulate {

Runner MakeRunner(RandomSource& random, double ability) {
  return {ability, kEarlyShare * ability + kEarlyTrait * random.Normal()};
}

Runner DrawRunner(RandomSource& random) {
  const double ability = random.Normal();
  return MakeRunner(random, ability);
}

FieldRun RunField(RandomSource& random, std::span<const Runner> runners) {
  FieldRun run;
  for (const Runner& runner : runners) {
    const double finish = runner.ability + kRunNoise * random.Normal();
    const double off = runner.early + kBreakNoise * random.Normal();
    run.off.push_back(off);
    // The weight moves from the break towards the finish, so early speed counts for less at each
    // call.
    run.eighth.push_back(0.6 * off + 0.4 * finish);
    run.stretch.push_back(0.25 * off + 0.75 * finish);
    run.finish.push_back(finish);
  }
  return run;
}

int PlaceOf(std::span<const double> values, std::size_t r) {
  int place = 1;
  for (std::size_t other = 0; other < values.size(); ++other) {
    // Equal values: the lower index is ahead, so two runners never share a place.
    if (values[other] > values[r] || (values[other] == values[r] && other < r)) ++place;
  }
  return place;
}

double GapOf(std::span<const double> values, std::size_t r) {
  const int place = PlaceOf(values, r);
  // With values 2.0, 1.5 and 0.5, the first has a gap of 0.5 and the last 1.5, measured to the
  // leader and not to the dog just ahead. A meaningful gap needs at least two runners.
  double best_other = -1e300;
  for (std::size_t other = 0; other < values.size(); ++other) {
    if (other != r) best_other = std::max(best_other, values[other]);
  }
  return place == 1 ? values[r] - best_other : best_other - values[r];
}

std::vector<int> FinishOrder(std::span<const double> finish) {
  std::vector<int> order(finish.size());
  std::iota(order.begin(), order.end(), 0);
  // Stability keeps equal values in index order, the same tie rule as PlaceOf.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return finish[static_cast<std::size_t>(a)] >
                                              finish[static_cast<std::size_t>(b)]; });
  return order;
}

}  // namespace simulate
