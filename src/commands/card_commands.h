// handicapper's command line: with no subcommand the screens, else one of the card subcommands
// (predict, import, export, backtest, fit, simulate), each with its options, run without the
// screens. A subcommand that writes the data directory holds its lock while it runs.
#pragma once

#include <functional>
#include <ostream>
#include <string>

// The interactive program on the data directory; returns its exit status.
using RunScreens = std::function<int(const std::string& directory)>;

// argv is the whole command line. Returns the exit status: that of the subcommand or of
// `screens`, 0 after --help or --version, 2 after a wrong line, 1 when the data directory is
// not one or what a subcommand wrote to `out` (standard output) was lost.
int RunHandicapperCommandLine(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err, const RunScreens& screens);
