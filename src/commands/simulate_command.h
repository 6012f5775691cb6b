// handicapper simulate: a new data directory with the track records of the simulated races,
// their card and their results, so that predict, import and backtest can be tried on races
// whose truth is known.
#pragma once

#include <cstdint>

#include "commands/commands.h"
#include "files/file_system.h"

namespace commands {

// Some six years of meetings; the dates stay within the two-digit years' century.
inline constexpr std::uint64_t kMostRaces = 100000;

// Writes options.races races drawn from options.seed into options.out_dir. 0 done; 1 when that
// is there and is not an empty directory, or a file could not be written (what was written is
// removed again).
int RunSimulate(const commands::CommandOptions& options, files::FileSystem& file_system,
                const commands::CommandStreams& streams);

}  // namespace commands
