/*
 * Turns one command line into one run of a card command. RunCardCommand declares the subcommands
 * on a CLI11 parser, whose options write straight into two local structures, then parses and hands
 * the right structure to the function of the subcommand given. Help and wrong lines end there,
 * before a file system is created. Import alone goes through RunLocked, which wraps it in the data
 * directory's lock and turns runtime errors into a message and status 1.
 */
#include "shell/card_commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "cards/commands.h"
#include "platform/cp437.h"
#include "platform/data_directory_lock.h"
#include "platform/file_system.h"
#include "platform/runtime_error.h"
#include "simulate/simulate_command.h"

namespace {

constexpr int kWrongCommandLine = 2;
constexpr int kRefused = 1;

using Command = int (*)(const cards::CommandOptions&, platform::FileSystem&,
                        const cards::CommandStreams&);

// Takes the command as a function, so that the lock object in this scope outlives the whole call.
// A refused lock and a RuntimeError both end in status 1, with the reason on the error stream.
int RunLocked(const cards::CommandOptions& options, platform::FileSystem& file_system,
              const cards::CommandStreams& streams, Command command) {
  platform::DataDirectory files(file_system, options.dir);
  try {
    const platform::DataDirectoryLock lock(files);
    if (lock.refused()) {
      streams.err << "handicapper: the data directory " << options.dir
                  << " is in use by another program (" << platform::kDataDirectoryLockName
                  << ")\n";
      return kRefused;
    }
    return command(options, file_system, streams);
  } catch (const platform::RuntimeError& error) {
    streams.err << error.what() << '\n';
    return kRefused;
  }
}

}  // namespace

// The words must match the names registered in RunCardCommand; a new subcommand has to be added in
// both places.
bool IsCardCommand(std::string_view word) {
  return word == "predict" || word == "import" || word == "export" || word == "backtest" ||
         word == "simulate";
}

int RunCardCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  cards::CommandOptions options;
  options.cp437_of = platform::UnicodeToCp437;
  options.unicode_of = platform::Cp437ToUnicode;
  // Progress is asked for only when standard error is a terminal, not when it goes to a file or a
  // pipe.
  options.progress = isatty(STDERR_FILENO) == 1;

  CLI::App app{"Greyhound race handicapper: race cards from files, without the screens.",
               "handicapper"};
  // Exactly one subcommand must be given, which the last return of this function relies on.
  app.require_subcommand(1);
  // Shared by four commands, each binding --dir to the same options.dir; simulate is not among
  // them and takes --out.
  const auto add_dir = [&](CLI::App* command) {
    command->add_option("--dir", options.dir, "The data directory (default: the current one)")
        ->type_name("DIR");
  };
  CLI::App* predict = app.add_subcommand("predict", "The picks of every race of the card");
  predict->add_option("CARD", options.card, "The card file; - is standard input")->required();
  predict->add_flag("--json", options.json, "One JSON array instead of the printouts");
  add_dir(predict);
  CLI::App* import = app.add_subcommand("import", "Store every race's dogs, as Save Data does");
  import->add_option("CARD", options.card, "The card file; - is standard input")->required();
  add_dir(import);
  CLI::App* exporting = app.add_subcommand("export", "The dog database as a card of dogs");
  exporting->add_option("OUT", options.output, "The file to write; - (the default) is standard "
                                               "output");
  add_dir(exporting);
  CLI::App* backtest =
      app.add_subcommand("backtest", "How the picks did on races whose results are known");
  backtest->add_option("CARD", options.card, "The card file")->required();
  backtest->add_option("RESULTS", options.results, "The results file")->required();
  backtest->add_flag("--json", options.json, "The figures as JSON instead of the table");
  backtest->add_option("--svg", options.svg, "Also draw the figures as an SVG chart")
      ->type_name("FILE");
  add_dir(backtest);
  simulate::SimulateOptions simulation;
  CLI::App* simulating = app.add_subcommand(
      "simulate", "A data directory, a card and its results from a model with a known truth");
  simulating->add_option("--races", simulation.races, "How many races to simulate")
      ->required()
      ->check(CLI::Range(1L, simulate::kMostRaces))
      ->type_name("N");
  // Read as an unsigned number, -1 would be taken as the largest seed.
  simulating->add_option("--seed", simulation.seed, "The same seed gives the same files (default 1)")
      ->check(CLI::NonNegativeNumber)
      ->type_name("S");
  simulating->add_option("--out", simulation.out, "The directory to write: new or empty")
      ->required()
      ->type_name("DIR");
  // CLI11 reports help as an exception too, and CallForHelp derives from ParseError: caught
  // second, --help would end with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << (app.get_subcommands().empty() ? app.help() : app.get_subcommands()[0]->help());
    return 0;
  } catch (const CLI::ParseError& error) {
    // The usage shown is that of the subcommand reached; with none, as after an unknown word, it
    // is the whole program's.
    const CLI::App* used = app.get_subcommands().empty() ? &app : app.get_subcommands()[0];
    err << "handicapper: " << error.what() << '\n' << used->help();
    return kWrongCommandLine;
  }
  platform::PosixFileSystem file_system;
  const cards::CommandStreams streams{out, err};
  if (predict->parsed()) return cards::RunPredict(options, file_system, streams);
  if (import->parsed()) return RunLocked(options, file_system, streams, cards::RunImport);
  if (backtest->parsed()) return cards::RunBacktest(options, file_system, streams);
  if (simulating->parsed()) return simulate::RunSimulate(simulation, streams);
  // Only export is left here, since the parser accepts no line without a subcommand.
  return cards::RunExport(options, file_system, streams);
}
