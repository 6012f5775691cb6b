// handicapper's card subcommands on the command line: predict, import, export, backtest and
// simulate, each with its options, run without the screens. import holds the data directory's lock
// while it writes.
#pragma once

#include <ostream>
#include <string_view>

// True when `word` names a card subcommand.
bool IsCardCommand(std::string_view word);

// argv is the whole command line, argv[1] the subcommand. Returns the exit status: that of the
// command, 0 after --help, 2 after a wrong line (with the usage on `err`).
int RunCardCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
