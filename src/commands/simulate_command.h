// handicapper simulate: a new data directory with the track records of the simulated races,
// their card and their results (and, when asked, each dog's true chance), so that predict,
// import and backtest can be tried on races whose truth is known.
#pragma once

#include <cstdint>

#include "commands/commands.h"
#include "files/file_system.h"

namespace commands {

// Some thirty years of meetings; the dates stay within the two-digit years' century, and every
// dog has a name of its own.
inline constexpr std::uint64_t kMostRaces = 400000;

// Writes options.races races drawn from options.seed into options.out_dir, building them in a
// directory beside it that takes its name at the end. 0 done; 1 when that is there and is not
// an empty directory, or a file could not be written (nothing is left at OUT, nor of the
// directory beside it). Interrupted by SIGINT, SIGTERM or SIGHUP, the interruptions of the
// options (where there are any) take away what is not yet in place.
int RunSimulate(const commands::CommandOptions& options, files::FileSystem& file_system,
                const commands::CommandStreams& streams);

}  // namespace commands
