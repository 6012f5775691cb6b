// The command lines of handicapper, recordbook and mkdata, on one parser: the options each
// takes, its usage text, and what a wrong line gets. A program's subcommands are handed in as
// a table, so the parser knows their arguments but not what they do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

enum class ProgramName { kHandicapper, kRecordbook, kMkdata };

// One argument of a subcommand, written into the caller's variable. A name starting with "-"
// is an option ("--json"), any other a positional ("CARD"). A bool is a flag; a whole number
// takes digits only; a real number is finite, in decimal notation.
struct CommandArgument {
  const char* name;
  const char* help;
  std::variant<std::string*, bool*, std::uint64_t*, double*> value;
  bool required = false;
  const char* type_name = "";  // an option's value in the usage, e.g. "FILE"
  // A number's range, both ends included (a whole number's, then a real one's); outside it is a
  // wrong line.
  std::uint64_t least = 0;
  std::uint64_t most = UINT64_MAX;
  double real_least = -1e300;
  double real_most = 1e300;
  // The one value a text option takes (none: any), e.g. "efficient".
  const char* only = nullptr;
  // An option that may not be given with this one.
  const char* excludes = nullptr;
};

struct Subcommand {
  const char* name;
  const char* description;
  std::vector<CommandArgument> arguments;
  bool takes_dir = true;  // --dir, the data directory, as the program itself takes it
};

struct CommandLine {
  std::string directory = ".";  // the data directory
  // Which of the subcommands handed in was given (its place in the table); none: no subcommand.
  std::optional<std::size_t> subcommand;
  // Set when the line has been answered (help, version, an error): the program ends at once
  // with this status. 0 after --help or --version (1 when they could not be written), 2 after
  // a wrong line.
  std::optional<int> exit_status;
};

// Parses argv. Help and version go to `out`; a wrong option or argument gets two lines on
// `err`: what is wrong, and "Try 'PROGRAM --help'." (with the subcommand, when one was named).
CommandLine ParseCommandLine(ProgramName program, int argc, const char* const* argv,
                             std::ostream& out, std::ostream& err,
                             std::span<const Subcommand> subcommands = {});

// The version of the three programs.
const char* ProgramVersion();

// Whether the data directory given is there and a directory; when not, says which of the two
// in one line on `err`, and the program ends with status 1.
bool IsDataDirectory(ProgramName program, const std::string& directory, std::ostream& err);

// Flushes `out`, the program's standard output. When what was written to it was lost, says so
// in one line on `err` and returns false: the program then ends with status 1, whatever else
// went well.
bool OutputWritten(ProgramName program, std::ostream& out, std::ostream& err);
