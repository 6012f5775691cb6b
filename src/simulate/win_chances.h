// Each runner's chance of the best run when every run is normal and independent, given its
// mean and spread: the integral over the best run's value of one runner's density times the
// others' shares below it, by the trapezoidal rule. On a grid a third of the narrowest spread
// apart that rule is exact to the last few digits for curves this smooth.
#pragma once

#include <span>
#include <vector>

namespace simulate {

struct RunBelief {
  double mean = 0;
  double spread = 1;  // above 0
};

// The chances, in the runners' order, scaled to sum to 1. At most kMostRunners runners.
std::vector<double> WinChances(std::span<const RunBelief> runs);

inline constexpr std::size_t kMostRunners = 9;

}  // namespace simulate
