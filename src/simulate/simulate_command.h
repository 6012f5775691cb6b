// handicapper simulate: a new data directory with the track records of the simulated races,
// their card and their results, so that predict, import and backtest can be tried on races
// whose truth is known.
#pragma once

#include <cstdint>
#include <string>

#include "cards/commands.h"

namespace simulate {

inline constexpr std::uint64_t kDefaultSeed = 1;
// Some six years of meetings; the dates stay within the two-digit years' century.
inline constexpr long kMostRaces = 100000;

struct SimulateOptions {
  long races = 0;
  std::uint64_t seed = kDefaultSeed;
  std::string out;  // a directory that does not exist or is empty
};

// 0 done; 1 when OUT is there and is not an empty directory, or a file could not be written
// (what was written is removed again).
int RunSimulate(const SimulateOptions& options, const cards::CommandStreams& streams);

}  // namespace simulate
