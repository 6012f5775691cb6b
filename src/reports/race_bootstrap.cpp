#include "reports/race_bootstrap.h"

#include <vector>

namespace reports {

std::optional<Interval> RoiInterval(std::span<const RaceMoney> races, std::uint64_t seed,
                                    int resamples) {
  std::vector<double> money;
  money.reserve(2 * races.size());
  for (const RaceMoney& race : races) money.insert(money.end(), {race.cost, race.returned});
  return chances::RoiInterval(money, seed, resamples);
}

}  // namespace reports
