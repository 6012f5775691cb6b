// One simulated race with its known truth: the dogs' abilities, their records and past
// performances drawn from them, today's finish run from the same abilities, and the pay-offs
// of the public's pools.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "race/records.h"
#include "simulate/pools.h"
#include "simulate/race_schedule.h"
#include "simulate/random_source.h"

namespace simulate {

// A track and one of its distances, by their places in SimulatedTracks().
struct Course {
  std::size_t track = 0;
  std::size_t distance = 0;
  auto operator<=>(const Course&) const = default;
};

struct SimulatedRace {
  std::string name;
  RaceHeader header;
  std::vector<DogEntry> dogs;  // post k at [k - 1]
  std::vector<double> abilities;
  std::array<int, 3> finish{};  // the posts of the first three
  Payoffs payoffs;
  std::vector<Course> courses;  // where today's race and every past row were run
};

// The race in `slot`; its dogs are named from `first_dog` on.
SimulatedRace SimulateRace(RandomSource& random, const RaceSlot& slot, long first_dog);

}  // namespace simulate
