// Names for the simulated dogs, their sires and dams, in capitals as the name boxes hold them:
// three short words, at most 17 characters.
#pragma once

#include <string>

#include "simulate/random_source.h"

namespace simulate {

// How many dogs have names of their own.
inline constexpr long kDogNames = 160L * 159 * 148;

// Different for every index below kDogNames, neighbouring indexes in every word; after that
// the names come round again.
std::string DogName(long index);
// Two words, drawn.
std::string SireName(RandomSource& random);
std::string DamName(RandomSource& random);

}  // namespace simulate
