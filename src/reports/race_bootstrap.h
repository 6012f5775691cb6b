// How sure a return on investment is: its 95 % interval by the race bootstrap the chances are
// judged by too. The races are drawn again, with replacement, as many times as the resamples,
// and the middle 95 % of the returns they give is the interval.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "chances/scoring.h"
#include "reports/wilson_interval.h"

namespace reports {

using chances::kBootstrapSeed;
using chances::kResamples;

// The money one bet put into one race and what came back.
struct RaceMoney {
  long race = 0;  // the race's number among the races with a result, from 1
  double cost = 0;
  double returned = 0;
};

// The interval of (return - cost) / cost over the races; none for no races.
std::optional<Interval> RoiInterval(std::span<const RaceMoney> races,
                                    std::uint64_t seed = kBootstrapSeed,
                                    int resamples = kResamples);

}  // namespace reports
