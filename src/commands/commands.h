// The card commands of handicapper, without the screens: each takes its options and returns
// the exit status (0 done; 1 the input was refused or a file could not be read or written,
// and nothing was changed; 6 the change was made but the disk did not confirm it, so whether
// it would outlast a power cut is unknown). Refusals and errors go to `err`, results to `out`.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cards/card_text.h"
#include "chances/value_bets.h"
#include "files/file_system.h"
#include "simulate/model.h"

namespace commands {

// The exit status of a change that was made, the failure coming after it: the directory's
// flush after the new files took their names.
inline constexpr int kMadeUnconfirmed = 6;

class Interruptions;

struct CommandOptions {
  std::string card;      // the card file; "-" is standard input
  std::string output = "-";  // export's file; "-" is standard output
  bool json = false;     // predict and backtest: JSON instead of the text
  std::string dir = ".";  // the data directory
  cards::Cp437Of cp437_of = nullptr;
  cards::UnicodeOf unicode_of = nullptr;
  bool progress = false;  // import and simulate may draw a progress bar on `err` (a terminal)
  // What acts on SIGINT, SIGTERM and SIGHUP; none where the command is run in-process.
  Interruptions* interruptions = nullptr;
  std::string results;    // backtest's results file; "-" is standard input
  std::string svg;        // backtest's chart file; empty: none
  bool stake_impact = false;  // backtest: the user's tickets added to the pools
  std::uint64_t races = 0;   // simulate's races
  std::uint64_t seed = 1;    // simulate's seed: the same one gives the same files
  std::string out_dir;       // simulate's directory: new or empty
  double public_noise = simulate::kDefaultPublicNoise;  // simulate's public misjudges this much
  std::string public_kind;   // "efficient": simulate's public bets the true chances
  double longshot_bias = 0;  // simulate's public over-bets the long shots this much
  std::string truth;         // simulate's file of each dog's true chance; empty: none
  std::string model_out;     // fit's model file; empty: none written
  std::string features;      // fit's features, a comma-separated list; empty: the default ones
  double ridge = 0;          // fit's ridge penalty
  std::string model;         // predict's and backtest's model file; empty: none
  double kelly = chances::StakeOptions{}.kelly;  // predict: the fraction of Kelly's stakes
  double bank = chances::StakeOptions{}.bank;    // predict: the bank staked from
  std::uint64_t folds = 0;   // backtest: a walk-forward in this many parts; 0: none
  double edge = chances::kDefaultEdge;  // backtest: the edge above which a dog is a value bet
  // result's race, its places and pay-offs as written, and the posts scratched.
  std::string race, first, second, third;
  std::string win, quiniela, perfecta, trifecta, scratched;
  bool replace = false;  // result: in the place of the race's earlier result
  bool export_races = false;  // export: the archive instead of the dogs
  bool archive = false;  // import: the card's races kept in the archive too
};

struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
};

int RunPredict(const CommandOptions& options, files::FileSystem& file_system,
               const CommandStreams& streams);
int RunImport(const CommandOptions& options, files::FileSystem& file_system,
              const CommandStreams& streams);
int RunBacktest(const CommandOptions& options, files::FileSystem& file_system,
                const CommandStreams& streams);
int RunExport(const CommandOptions& options, files::FileSystem& file_system,
              const CommandStreams& streams);
int RunFit(const CommandOptions& options, files::FileSystem& file_system,
           const CommandStreams& streams);
int RunResult(const CommandOptions& options, files::FileSystem& file_system,
              const CommandStreams& streams);
int RunRaces(const CommandOptions& options, files::FileSystem& file_system,
             const CommandStreams& streams);

}  // namespace commands
