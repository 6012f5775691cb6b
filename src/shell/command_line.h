// The command lines of handicapper, recordbook and mkdata, on one parser: the options each
// takes, its usage text, and what a wrong line gets. New subcommands join the same parser.
#pragma once

#include <optional>
#include <ostream>
#include <string>

enum class ProgramName { kHandicapper, kRecordbook, kMkdata };

struct CommandLine {
  std::string directory = ".";  // the data directory
  // Set when the line has been answered (help, version, an error): the program ends at once
  // with this status. 0 after --help or --version, 2 after a wrong line.
  std::optional<int> exit_status;
};

// Parses argv. Help and version go to `out`; a wrong option or argument gets one line saying
// what is wrong and the usage on `err`.
CommandLine ParseCommandLine(ProgramName program, int argc, const char* const* argv,
                             std::ostream& out, std::ostream& err);

// The version of the three programs.
const char* ProgramVersion();
