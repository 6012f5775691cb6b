/*
 * Builds a parser for the program asked for, runs it over argv and turns every outcome into a
 * CommandLine. Subcommand arguments are written straight into the variables the caller's table
 * points to, while the data directory and the subcommand's place in the table go into the result.
 * Help, version and errors arrive as exceptions from the parser and are answered here by text and
 * an exit status. When that status is left empty, the caller goes on, and can use IsDataDirectory
 * before its work and OutputWritten after it.
 */
#include "command_line/command_line.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>

namespace {

constexpr int kWrongCommandLine = 2;
constexpr int kFailed = 1;

struct ProgramText {
  const char* name;
  const char* description;
};

ProgramText TextOf(ProgramName program) {
  switch (program) {
    case ProgramName::kHandicapper:
      return {"handicapper",
              "Greyhound race handicapper: type a race, rate its dogs, print the picks.\n"
              "Runs full-screen on a terminal of at least 80 x 24, on the data files in\n"
              "the data directory."};
    case ProgramName::kRecordbook:
      return {"recordbook",
              "Track record editor: the distances and record times of each track in\n"
              "TKREC.DAT. Runs full-screen on a terminal of at least 80 x 24."};
    case ProgramName::kMkdata:
      return {"mkdata",
              "Lays out a data directory with the default data files, creating the\n"
              "directory when needed; a file already there is never overwritten."};
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return {"", ""};
}

// The parser's own conversion takes "-3" into an unsigned number as a huge one, and a number
// too large as the largest: a number is its digits, and must fit.
const CLI::Validator kDigitsOnly(
    [](std::string& value) -> std::string {
      // Signs, spaces and decimal points are refused here, so the conversion below can fail only
      // on size.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        return "takes digits only, not " + value;
      }
      std::uint64_t number = 0;
      // 18446744073709551615 still fits; one more sets an out-of-range error.
      const auto read = std::from_chars(value.data(), value.data() + value.size(), number);
      return read.ec == std::errc() ? "" : value + " is too large";
    },
    "", "digits");

// A real number in decimal notation: the parser would take "nan" and "inf" too.
const CLI::Validator kFinite(
    [](std::string& value) -> std::string {
      double number = 0;
      const auto read = std::from_chars(value.data(), value.data() + value.size(), number,
                                        std::chars_format::fixed);
      // The end pointer must reach the end of the text: the fixed format stops at the "e" of
      // "1e5", so that is refused. "nan" and "inf" are read in full, and only the isfinite test
      // stops them.
      if (value.empty() || read.ec != std::errc() || read.ptr != value.data() + value.size() ||
          !std::isfinite(number)) {
        return "takes a number such as 0.5, not " + value;
      }
      return "";
    },
    "", "number");

// The subcommand's arguments, each bound to the caller's variable.
void AddArguments(CLI::App& command, const Subcommand& subcommand) {
  // The pointer type held in the variant picks the kind of option. The parser keeps references to
  // these variables, so they must outlive the parse.
  for (const CommandArgument& argument : subcommand.arguments) {
    const bool positional = argument.name[0] != '-';
    CLI::Option* option = nullptr;
    if (bool* const* flag = std::get_if<bool*>(&argument.value)) {
      option = command.add_flag(argument.name, **flag, argument.help);
    } else if (std::string* const* text = std::get_if<std::string*>(&argument.value)) {
      option = command.add_option(argument.name, **text, argument.help);
      if (argument.only) option->check(CLI::IsMember({std::string(argument.only)}));
    } else if (double* const* real = std::get_if<double*>(&argument.value)) {
      option = command.add_option(argument.name, **real, argument.help)
                   ->check(kFinite)
                   ->check(CLI::Range(argument.real_least, argument.real_most));
    } else {
      option = command.add_option(argument.name, *std::get<std::uint64_t*>(argument.value),
                                  argument.help)
                   ->check(kDigitsOnly);
      // The default range already covers every 64-bit number, so a range check is added only when
      // one end is narrower.
      if (argument.least > 0 || argument.most < UINT64_MAX) {
        option->check(CLI::Range(argument.least, argument.most));
      }
    }
    if (argument.required) option->required();
    // The parser looks this name up among the options already added, so the excluded option must
    // stand earlier in the table.
    if (argument.excludes) option->excludes(argument.excludes);
    // A positional is named in the usage by its name alone.
    option->type_name(positional ? "" : argument.type_name);
  }
}

// The program and its subcommands bind --dir to the same string, so it can be given before or
// after the subcommand's name.
void AddDirectory(CLI::App& app, std::string& directory) {
  app.add_option("--dir", directory, "The data directory (default: the current directory)")
      ->type_name("DIR");
}

// Why `directory` cannot be a data directory, or empty.
std::string DirectoryProblem(const std::string& directory) {
  // stat follows symbolic links, so a link to a directory counts as one.
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) {
    // ENOTDIR means that a part of the path before the last is not a directory. Other errors, such
    // as a refused permission, keep the system's own text, since laying out a new directory is not
    // the answer to them.
    if (errno == ENOENT || errno == ENOTDIR) {
      return "does not exist; lay one out with: mkdata " + directory;
    }
    return std::string("cannot be reached: ") + std::strerror(errno);
  }
  return S_ISDIR(status.st_mode) ? "" : "is not a directory";
}

}  // namespace

const char* ProgramVersion() { return HANDICAPPER_VERSION; }

bool IsDataDirectory(ProgramName program, const std::string& directory, std::ostream& err) {
  // The problem is phrased to follow the directory's name, as in "the data directory x is not a
  // directory".
  const std::string problem = DirectoryProblem(directory);
  if (problem.empty()) return true;
  err << TextOf(program).name << ": the data directory " << directory << ' ' << problem << '\n';
  return false;
}

bool OutputWritten(ProgramName program, std::ostream& out, std::ostream& err) {
  // Buffered text may fail only when it is flushed, so the state is tested afterwards; a failure
  // in an earlier write is still set in the stream and is caught too.
  out.flush();
  if (out) return true;
  err << TextOf(program).name << ": standard output: cannot be written\n";
  return false;
}

CommandLine ParseCommandLine(ProgramName program, int argc, const char* const* argv,
                             std::ostream& out, std::ostream& err,
                             std::span<const Subcommand> subcommands) {
  const ProgramText text = TextOf(program);
  CommandLine line;
  CLI::App app{text.description, text.name};
  // Set before the subcommands are added: they take the same help flag.
  app.set_help_flag("-h,--help", "Show this help and exit");
  app.set_version_flag("-V,--version", std::string(text.name) + " " + ProgramVersion(),
                       "Show the version and exit");
  if (program == ProgramName::kMkdata) {
    app.add_option("DIRECTORY", line.directory, "The data directory to lay out")
        ->required()
        ->type_name("");
  } else {
    AddDirectory(app, line.directory);
  }
  for (const Subcommand& subcommand : subcommands) {
    CLI::App* command = app.add_subcommand(subcommand.name, subcommand.description);
    AddArguments(*command, subcommand);
    if (subcommand.takes_dir) AddDirectory(*command, line.directory);
  }
  if (!subcommands.empty()) {
    // None or one: without a subcommand the program itself runs.
    app.require_subcommand(0, 1);
    app.footer(std::string(text.name) + " SUBCOMMAND --help describes each subcommand.");
  }
  // Two levels, because an exception thrown from a handler is not seen by the other handlers of
  // the same try: the inner one picks the error, the outer one answers it. Help and version derive
  // from ParseError as well, so their handlers must come before the general one.
  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::RequiredError&) {
      // The requirement is checked before the extras: "mkdata -x" is an unknown option, not a
      // missing directory.
      if (!app.remaining().empty()) throw CLI::ExtrasError(app.remaining());
      throw;
    }
    // If no subcommand was given, line.subcommand stays empty.
    for (std::size_t i = 0; i < subcommands.size(); ++i) {
      if (app.got_subcommand(subcommands[i].name)) line.subcommand = i;
    }
  } catch (const CLI::CallForHelp&) {
    // The help of the subcommand named, if any.
    out << app.help();
    line.exit_status = OutputWritten(program, out, err) ? 0 : kFailed;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    line.exit_status = OutputWritten(program, out, err) ? 0 : kFailed;
  } catch (const CLI::ParseError& error) {
    // What is wrong, and where the usage is: the whole of it would push the line off the screen.
    std::string command = text.name;
    // Names the subcommand that was being parsed, so the hint leads to its own help rather than
    // the program's.
    for (const CLI::App* subcommand : app.get_subcommands()) command += " " + subcommand->get_name();
    err << text.name << ": " << error.what() << "\nTry '" << command << " --help'.\n";
    line.exit_status = kWrongCommandLine;
  }
  return line;
}
