// Names for the simulated dogs, their sires and dams, in capitals as the name boxes hold them:
// three short words, at most 17 characters.
#pragma once

#include <string>

#include "simulate/random_source.h"

namespace simulate {

// Different for every index below 32768, and for neighbouring indexes alike; after that the
// names come round again.
std::string DogName(long index);
// Two words, drawn.
std::string SireName(RandomSource& random);
std::string DamName(RandomSource& random);

}  // namespace simulate
