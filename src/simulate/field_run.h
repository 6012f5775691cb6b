// One run of a field of dogs: where each is at the break, the eighth, the stretch and the
// finish, as values in ability units (larger is further ahead).
#pragma once

#include <array>
#include <span>
#include <vector>

#include "simulate/model.h"
#include "simulate/random_source.h"

namespace simulate {

struct Runner {
  double ability = 0;
  double early = 0;  // its early pace, in ability units
};

// A dog of the given ability with an early pace of its own.
Runner MakeRunner(RandomSource& random, double ability);

// A past race's field, the dog first. The eighth and the stretch mix the break and the finish.
struct FieldRun {
  std::array<double, kPastField> off{}, eighth{}, stretch{}, finish{};
  void Set(std::size_t runner, double break_value, double finish_value);
};

// Where runner `r` is by the values: its place (1: ahead; of equal values the lower index is
// ahead, so two runners never share a place), and its distance behind the leader, or the
// leader's ahead of the second, in value units.
struct Standing {
  int place = 1;
  double gap = 0;
};
Standing StandingOf(std::span<const double> values, std::size_t r);
// The runners in finishing order (indexes), the first ahead.
std::vector<int> FinishOrder(std::span<const double> finish);

}  // namespace simulate
