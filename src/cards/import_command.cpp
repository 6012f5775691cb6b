/*
 * Reads a card, gathers the dogs of its races in one batch, and commits that batch only if nothing
 * was refused. The refusal report ties the steps together: the race callback stops adding once it
 * holds anything, and the test after reading turns it into output and exit status 1. A run-time
 * error also ends with 1.
 */
#include <span>

#include "cards/card_reader.h"
#include "cards/commands.h"
#include "cards/progress_bar.h"
#include "dogdb/batch_save.h"
#include "platform/runtime_error.h"

namespace cards {

int RunImport(const CommandOptions& options, platform::FileSystem& file_system,
              const CommandStreams& streams) {
  platform::DataDirectory files(file_system, options.dir);
  RefusalReport report(options.card);
  try {
    BatchSave batch(files);
    if (!batch.IndexInOrder()) {
      streams.err << options.dir
                  << ": DOGINDEX.DAT is not in name order, so a save would miss dogs it holds; "
                     "nothing was imported\n";
      return 1;
    }
    ProgressBar bar(streams.err, "Importing", options.progress);
    const CardSummary summary = ReadCard(
        options.card, report, options.cp437_of,
        [&](const CardRace& card) {
          if (!report.empty()) return;  // refused: nothing will be written
          // The dogs are counted from slot 1, so the span begins there: a DogCount of 8 takes
          // slots 1 to 8.
          batch.Add(std::span<const DogEntry>(&card.race.Dogs[1],
                                              static_cast<std::size_t>(card.race.DogCount)));
        },
        [&](std::size_t read, std::size_t size) { bar.Update(read, size); });
    // A race's run-time error stops the import as it would have stopped the saves.
    batch.Settle();
    if (!report.empty()) {
      // The bar shares the error stream with the report, so it is wiped before the refusals are
      // written.
      bar.Finish();
      report.Write(streams.err);
      return 1;
    }
    batch.Commit();
    bar.Finish();
    streams.out << "Read " << summary.races << (summary.races == 1 ? " race and " : " races and ")
                << summary.dogs << (summary.dogs == 1 ? " dog: " : " dogs: ") << batch.new_names()
                << " new to the index, " << batch.known_names() << " already in it\n";
  } catch (const platform::RuntimeError& error) {
    streams.err << error.what() << '\n';
    return 1;
  }
  streams.out.flush();
  return 0;
}

}  // namespace cards
