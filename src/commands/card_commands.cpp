/*
 * Turns a command line into one run of a subcommand or of the screens. A table gives each
 * subcommand its arguments, its function and its use of the dog files; the arguments are pointers
 * into a single CommandOptions, which parsing fills in. The chosen row is then run directly, or
 * through RunOnDogFiles, which first takes the directory's lock and finishes recovery. Memory
 * failures and lost output are turned into exit statuses in one place at the end.
 */
#include "commands/card_commands.h"

#include <unistd.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/interruptions.h"
#include "command_line/command_line.h"
#include "base/cp437.h"
#include "archive/race_archive.h"
#include "files/data_directory_lock.h"
#include "files/file_system.h"
#include "files/gated_file_system.h"
#include "files/runtime_error.h"
#include "commands/simulate_command.h"

namespace {

// Besides refused input, this status also covers running out of memory and output that was lost.
constexpr int kRefused = 1;
// A fixed array, so that saying it needs no string to be allocated when memory has just run out.
constexpr char kOutOfMemory[] = "handicapper: out of memory; nothing was changed\n";

using Command = int (*)(const commands::CommandOptions&, files::FileSystem&,
                        const commands::CommandStreams&);

// What a subcommand does with the dog files.
enum class DogFiles {
  // Run directly, with neither the lock nor the recovery of RunOnDogFiles.
  kNone,
  kReads,   // under the directory's lock, after their recovery
  kWrites,  // the same, and refused where nothing can be written
};

// A card subcommand: its command line, what runs it, and what it does with the dog files.
struct CardCommand {
  // Its arguments point into the CommandOptions given to CardCommands, so a row is of use only
  // while that object lives and stays where it is.
  Subcommand line;
  Command run;
  // Chooses between a direct call of `run` and one through RunOnDogFiles; a wrong value here would
  // let a command touch the files without the lock.
  DogFiles dog_files;
};

// The card subcommands, their arguments written into `o`. A new subcommand is one more row.
std::vector<CardCommand> CardCommands(commands::CommandOptions& o) {
  // Gives a name to the bool in the positional rows, where a bare true would say little. Rows that
  // set ranges or dependencies mostly use designated fields instead; as an example, --folds takes
  // 2 to 100 and needs --model, while simulate's --races gives its bounds by position, from 1 to
  // kMostRaces.
  constexpr bool kRequired = true;
  return {
      {{"predict",
        "The picks of every race of the card",
        {{"CARD", "The card file; - is standard input", &o.card, kRequired},
         {"--json", "The figures, ranking and picks as JSON instead", &o.json},
         {.name = "--model",
          .help = "Also each dog's chance, fair odds, edge and stake by this model (from fit)",
          .value = &o.model,
          .type_name = "MODEL"},
         {.name = "--kelly",
          .help = "The fraction of Kelly's stakes to bet, 0 to 1 (default 0.25)",
          .value = &o.kelly,
          .type_name = "F",
          .real_least = 0,
          .real_most = 1,
          .needs = "--model"},
         {.name = "--bank",
          .help = "The bank the stakes are of (default 100)",
          .value = &o.bank,
          .type_name = "B",
          .real_least = 0,
          .real_most = 1000000000,
          .needs = "--model"}}},
       commands::RunPredict,
       DogFiles::kNone},
      {{"import",
        "Store every race's dogs, as Save Data does",
        {{"CARD", "The card file; - is standard input", &o.card, kRequired},
         {"--archive", "Keep the card's races in the archive too, as saves do", &o.archive}}},
       commands::RunImport,
       DogFiles::kWrites},
      {{"export",
        "The dog database as a card of dogs",
        {{"OUT", "The file to write; - (the default) is standard output", &o.output},
         {"--races", "The archive of the races saved instead, as a card", &o.export_races}}},
       commands::RunExport,
       DogFiles::kReads},
      {{"result",
        "How a race of the archive came out, into RESULTS.CSV",
        {{"RACE", "The race's name in the archive, as races lists it", &o.race, kRequired},
         {"FIRST", "The winner's post; a dead heat as 2/7", &o.first, kRequired},
         {"SECOND", "The second's post", &o.second, kRequired},
         {"THIRD", "The third's post (none in a race of two)", &o.third},
         {"--win", "The win pay-off of a 2-unit ticket", &o.win, false, "X"},
         {"--quiniela", "The quiniela pay-off", &o.quiniela, false, "X"},
         {"--perfecta", "The perfecta pay-off", &o.perfecta, false, "X"},
         {"--trifecta", "The trifecta pay-off", &o.trifecta, false, "X"},
         {"--scratched", "The posts that did not run, separated by blanks", &o.scratched, false,
          "POSTS"},
         {"--replace", "In the place of the race's result entered before", &o.replace}}},
       commands::RunResult,
       DogFiles::kWrites},
      {{"races",
        "The archive: each race saved, its picks and how they did",
        {{"--json", "The races as JSON instead", &o.json}}},
       commands::RunRaces,
       DogFiles::kNone},
      {{"backtest",
        "How the picks did on races whose results are known",
        {{"CARD", "The card file; - is standard input; neither: the archive", &o.card},
         {"RESULTS", "The results file; - is standard input; neither: RESULTS.CSV",
          &o.results},
         {"--json", "The figures as JSON instead of the table", &o.json},
         {"--svg", "Also draw the figures as an SVG chart", &o.svg, false, "FILE"},
         {"--stake-impact", "Pay-offs worked out with your own tickets in the pools",
          &o.stake_impact},
         {.name = "--model",
          .help = "Also score this model's chances (from fit) on races it did not see",
          .value = &o.model,
          .type_name = "MODEL"},
         {.name = "--folds",
          .help = "Walk forward: each of K parts scored by a fit on the parts before it",
          .value = &o.folds,
          .type_name = "K",
          .least = 2,
          .most = 100,
          .needs = "--model"},
         {.name = "--edge",
          .help = "A value bet's least edge at today's odds (default 0.05)",
          .value = &o.edge,
          .type_name = "E",
          .real_least = 0,
          .real_most = 10,
          .needs = "--model"}}},
       commands::RunBacktest,
       DogFiles::kNone},
      {{"fit",
        "Fit the chances of winning on races already run",
        {{"CARD", "The card file; - is standard input; neither: the archive", &o.card},
         {"RESULTS", "The results file; - is standard input; neither: RESULTS.CSV",
          &o.results},
         {"--out", "Write the model to this file", &o.model_out, false, "MODEL"},
         {"--features", "The features to fit on, by name or group, comma-separated",
          &o.features, false, "LIST"},
         {.name = "--ridge",
          .help = "A ridge penalty on the coefficients (default 0)",
          .value = &o.ridge,
          .type_name = "L",
          .real_least = 0},
         {"--json", "Print the model as JSON instead of the summary", &o.json}}},
       commands::RunFit,
       DogFiles::kNone},
      {{"simulate",
        "Simulated races as a data directory, card, results",
        {{"--races", "How many races to simulate", &o.races, kRequired, "N", 1,
          commands::kMostRaces},
         {"--seed", "The same seed gives the same files (default 1)", &o.seed, false, "S"},
         {.name = "--public-noise",
          .help = "How far the public misjudges each dog (default 0.3)",
          .value = &o.public_noise,
          .type_name = "X",
          .real_least = 0,
          .real_most = 10},
         {.name = "--public",
          .help = "efficient: the public bets the dogs' true chances",
          .value = &o.public_kind,
          .type_name = "KIND",
          .only = "efficient",
          .excludes = "--public-noise"},
         {.name = "--longshot-bias",
          .help = "Over 0 the public over-bets the long shots, below 0 the favourites",
          .value = &o.longshot_bias,
          .type_name = "B",
          .real_least = -0.9,
          .real_most = 0.9},
         {"--truth", "Also write each runner's true chance of winning into FILE", &o.truth,
          false, "FILE"},
         {"--out", "The directory to write: new or empty", &o.out_dir, kRequired, "DIR"}},
        /*takes_dir=*/false},
       commands::RunSimulate,
       DogFiles::kNone},
  };
}

// The dog files are read or written only under the directory's lock (made only where they
// are), and only after the recovery of a change a failure, a kill or a power cut left unfinished.
int RunOnDogFiles(const CardCommand& command, const commands::CommandOptions& options,
                  files::FileSystem& file_system, const commands::CommandStreams& streams,
                  commands::Interruptions& interruptions) {
  using Outcome = files::DataDirectoryLock::Outcome;
  files::DataDirectory files(file_system, options.dir);
  try {
    constexpr std::string_view kDogFiles[] = {"DOGINFO.DAT", "DOGINDEX.DAT"};
    // Kept as a named local so that the lock spans the recovery and the whole run; it is let go
    // when the try block is left, by return or by exception.
    const files::DataDirectoryLock lock(files, kDogFiles);
    // A refused lock stops readers and writers alike, before recovery or the command has touched a
    // file.
    if (lock.refused()) {
      streams.err << lock.RefusalLine(commands::kProgram, options.dir) << '\n';
      return kRefused;
    }
    // Without a lock a reader such as export still goes on, but a writer such as import or result
    // stops here. A directory with no data files is a different outcome and passes this test.
    if (lock.outcome() == Outcome::kUnlocked && command.dog_files == DogFiles::kWrites) {
      streams.err << commands::kProgram << ": nothing can be written in the data directory "
                  << options.dir << "; nothing was changed\n";
      return kRefused;
    }
    // Declared after the lock, so it is destroyed before the lock is released. It stays empty
    // unless the lock is really held.
    std::optional<commands::Interruptions::Changing> changing;
    if (lock.outcome() == Outcome::kLocked) changing.emplace(interruptions, options.dir);
    // Recovery comes before the run, so that the command does not start from a half-made change. A
    // reader that went on unlocked comes through here too; with no data files the step is left
    // out.
    if (lock.outcome() != Outcome::kNoDataFiles) {
      const std::string line = commands::RecoveryLine(archive::RecoverDataFiles(files), options.dir);
      // Said on standard error, which keeps it out of a card that export writes to standard
      // output. An empty line means there is nothing to say.
      if (!line.empty()) streams.err << line << '\n';
    }
    // The command's own status is passed on unchanged, so a 6 for a change the disk did not
    // confirm is not flattened to 1.
    return command.run(options, file_system, streams);
  } catch (const files::RuntimeError& error) {
    // Catches errors from the lock and the recovery as well as from the run. Those met inside
    // export's body are already said by RunSayingRuntimeErrors and arrive as a status instead.
    streams.err << commands::RuntimeErrorLine(error, options.dir) << '\n';
    return kRefused;
  }
}

}  // namespace

int RunHandicapperCommandLine(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err, const RunScreens& screens) {
  // Must outlive the table and the parsing, and must not be replaced by a copy: the rows write
  // into this very object, and the command later reads it.
  commands::CommandOptions options;
  const std::vector<CardCommand> commands = CardCommands(options);
  std::vector<Subcommand> lines;
  // Copied in the table's order, because the index that parsing returns is used on `commands` as
  // well.
  for (const CardCommand& command : commands) lines.push_back(command.line);
  const CommandLine line =
      ParseCommandLine(ProgramName::kHandicapper, argc, argv, out, err, lines);
  // Set when parsing has already settled the matter, as with --help or a wrong line; nothing has
  // been opened by then.
  if (line.exit_status) return *line.exit_status;
  // The screens need a data directory, and so does a subcommand unless its row says otherwise:
  // simulate sets takes_dir to false, since it writes a directory of its own given by --out.
  const bool takes_dir = !line.subcommand || commands[*line.subcommand].line.takes_dir;
  if (takes_dir && !IsDataDirectory(ProgramName::kHandicapper, line.directory, err)) {
    return kRefused;
  }
  // The screens start before the file system and the interruption handling below are set up, so
  // they get neither from here.
  if (!line.subcommand) return screens(line.directory);

  // These fields have no row in the table and are filled by hand once the line is known to be
  // good.
  options.dir = line.directory;
  options.cp437_of = UnicodeToCp437;
  options.unicode_of = Cp437ToUnicode;
  // Asks about standard error, where the bar is drawn, so sending results to a file does not turn
  // it off, while sending errors to one does.
  options.progress = isatty(STDERR_FILENO) == 1;
  files::PosixFileSystem posix;
  // The order of these three locals matters: each one is built on the one before, and they are
  // destroyed in reverse. The command and the interruptions share this same gated file system.
  files::GatedFileSystem file_system(posix);
  commands::Interruptions interruptions(file_system);
  // Points to a local, which is enough because the command has returned before this function does.
  options.interruptions = &interruptions;
  const commands::CommandStreams streams{out, err};
  const CardCommand& command = commands[*line.subcommand];
  // Running out of memory anywhere is one line: a change under way was taken back on the way.
  int status = kRefused;
  try {
    // Only import, export and result take the first way; the other rows run without the lock.
    status = command.dog_files != DogFiles::kNone
                 ? RunOnDogFiles(command, options, file_system, streams, interruptions)
                 : command.run(options, file_system, streams);
  } catch (const std::bad_alloc&) {
    err << kOutOfMemory;
    return kRefused;
  } catch (const std::system_error& error) {
    // A thread the system has no memory to start.
    if (error.code() != std::errc::resource_unavailable_try_again &&
        error.code() != std::errc::not_enough_memory) {
      // Any other system error is not a lack of memory, so it goes on to the caller rather than
      // being given a false reason.
      throw;
    }
    err << kOutOfMemory;
    return kRefused;
  }
  // What any subcommand wrote to standard output is checked here, once for all of them: a
  // result that was lost is a failure, however well the rest went.
  return OutputWritten(ProgramName::kHandicapper, out, err) ? status : kRefused;
}
