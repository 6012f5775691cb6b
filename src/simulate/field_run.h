// One run of a field of dogs: where each is at the break, the eighth, the stretch and the
// finish, as values in ability units (larger is further ahead). Past races and today's race
// are run alike.
#pragma once

#include <span>
#include <vector>

#include "simulate/random_source.h"

namespace simulate {

struct Runner {
  double ability = 0;
  double early = 0;  // its early pace, in ability units
};

struct FieldRun {
  std::vector<double> off, eighth, stretch, finish;
};

// A dog of the given ability with an early pace of its own.
Runner MakeRunner(RandomSource& random, double ability);
// A dog drawn from all dogs: its ability too.
Runner DrawRunner(RandomSource& random);

FieldRun RunField(RandomSource& random, std::span<const Runner> runners);

// The place (1: ahead) of runner `r` by the values.
int PlaceOf(std::span<const double> values, std::size_t r);
// Runner r's distance behind the leader, or the leader's ahead of the second, in value units.
double GapOf(std::span<const double> values, std::size_t r);
// The runners in finishing order (indexes), the first ahead.
std::vector<int> FinishOrder(std::span<const double> finish);

}  // namespace simulate
