// One simulated race with its known truth: the dogs' abilities, their records and past
// performances drawn from them, today's finish run from the same abilities, and the public's
// pools, made from what the card shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "race/records.h"
#include "simulate/market.h"
#include "simulate/model.h"
#include "simulate/race_schedule.h"
#include "simulate/track_table.h"

namespace simulate {

// How today's public bets.
struct PublicSetting {
  double noise = kDefaultPublicNoise;  // its misjudgement of each dog
  bool efficient = false;              // it bets the dogs' true chances instead
  double longshot_bias = 0;
};

struct SimulatedDog {
  race::DogEntry entry;  // its post written in
  int post = 0;
  bool runs = true;   // false: scratched after the card was written
  double share = 0;   // of the win pool
  double chance = 0;  // of winning, the truth: worked out only when asked for
};

struct SimulatedRace {
  std::string name;
  race::RaceHeader header;
  // In post order. A dog scratched before the card was written is not among them: its post is
  // left out.
  std::vector<SimulatedDog> dogs;
  // The posts of the first three places: two in a dead heat, and then none in the place after it
  // (a dead heat for third takes no fourth place here).
  std::array<std::vector<int>, 3> places;
  int scratched = 0;  // the post scratched after the card was written; 0 for none
  Payoffs payoffs;
  std::array<long, 4> pools{};  // the pools' sizes: win, quiniela, perfecta, trifecta
  CourseSet courses;            // where today's race and every past row were run
};

// Race `index` of the simulation drawn from `seed`, from a stream of its own, run in `slot`.
// The card and the results do not depend on `with_truth`.
SimulatedRace SimulateRace(std::uint64_t seed, std::uint64_t index, const RaceSlot& slot,
                           const PublicSetting& public_setting, bool with_truth);

}  // namespace simulate
