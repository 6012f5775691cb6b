// How sure a return on investment is: its 95 % interval by a race bootstrap. The races are drawn
// again, with replacement, as many times as the resamples, and the middle 95 % of the returns
// they give is the interval. The draws come from a fixed seed, so the same races always give the
// same interval, on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "reports/wilson_interval.h"

namespace reports {

inline constexpr int kResamples = 2000;
inline constexpr std::uint64_t kBootstrapSeed = 20250;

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
