#include "command_line/command_line.h"

#include <CLI/CLI.hpp>

namespace {

constexpr int kWrongCommandLine = 2;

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
  return {"", ""};
}

}  // namespace

const char* ProgramVersion() { return HANDICAPPER_VERSION; }

CommandLine ParseCommandLine(ProgramName program, int argc, const char* const* argv,
                             std::ostream& out, std::ostream& err) {
  const ProgramText text = TextOf(program);
  CommandLine line;
  CLI::App app{text.description, text.name};
  app.set_help_flag("-h,--help", "Show this help and exit");
  app.set_version_flag("-V,--version", std::string(text.name) + " " + ProgramVersion(),
                       "Show the version and exit");
  if (program == ProgramName::kMkdata) {
    app.add_option("DIRECTORY", line.directory, "The data directory to lay out")
        ->required()
        ->type_name("");
  } else {
    if (program == ProgramName::kHandicapper) {
      // The card commands have their own parser; the help names them so they can be found.
      app.footer(
          "Commands (handicapper COMMAND --help for each): predict CARD, import CARD,\n"
          "export [OUT], backtest CARD RESULTS, simulate --races N --out DIR.");
    }
    app.add_option("--dir", line.directory,
                   "The data directory (default: the current directory)")
        ->type_name("DIR");
  }
  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::RequiredError&) {
      // The requirement is checked before the extras: "mkdata -x" is an unknown option, not a
      // missing directory.
      if (!app.remaining().empty()) throw CLI::ExtrasError(app.remaining());
      throw;
    }
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    line.exit_status = 0;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    line.exit_status = 0;
  } catch (const CLI::ParseError& error) {
    err << text.name << ": " << error.what() << '\n' << app.help();
    line.exit_status = kWrongCommandLine;
  }
  return line;
}
