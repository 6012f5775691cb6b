#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <span>
#include <utility>

#include "archive/archive_import.h"
#include "base/thread_policy.h"
#include "cards/card_reader.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/progress_bar.h"
#include "dogdb/batch_save.h"
#include "files/runtime_error.h"

namespace commands {
namespace {

using dogdb::BatchSave;
using dogdb::PreparedRaces;

// A batch's races made ready for their saves on its reading thread, and handed to the saves
// in card order.
class PreparedBatch : public cards::BatchWork {
 public:
  PreparedBatch(BatchSave& batch, const cards::RefusalReport& report)
      : batch_(batch), report_(report), races_(std::make_unique<PreparedRaces>()) {}
  void Race(const cards::CardRace& card) override {
    batch_.Prepare(*races_, std::span<const race::DogEntry>(
                                &card.race.Dogs[1], static_cast<std::size_t>(card.race.DogCount)));
  }
  void Deliver() override {
    if (!report_.empty()) {
      races_->Clear();  // refused: nothing will be written
      return;
    }
    races_ = batch_.Add(std::move(races_));
  }

 private:
  BatchSave& batch_;
  const cards::RefusalReport& report_;
  std::unique_ptr<PreparedRaces> races_;
};

int Import(const CommandOptions& options, files::FileSystem& file_system,
           const CommandStreams& streams) {
  files::DataDirectory files(file_system, options.dir);
  cards::RefusalReport report(options.card);
  BatchSave batch(files);
  if (!batch.IndexInOrder()) {
    streams.err << kProgram << ": " << options.dir
                << ": DOGINDEX.DAT is not in name order, so a save would miss dogs it holds; "
                   "nothing was imported\n";
    return 1;
  }
  // A card's dog takes a row of some 150 bytes or more.
  constexpr std::uintmax_t kCardBytesADog = 150;
  std::error_code unknown;
  const std::uintmax_t card_bytes =
      options.card == "-" ? 0 : std::filesystem::file_size(options.card, unknown);
  if (!unknown) batch.Expect(static_cast<std::int64_t>(card_bytes / kCardBytesADog));
  ProgressBar bar(streams.err, "Importing", options.progress);
  std::optional<archive::ArchiveImport> kept;
  if (options.archive) kept.emplace(files);
  cards::CardWork work;
  work.batch_work = [&] { return std::make_unique<PreparedBatch>(batch, report); };
  if (kept) {
    work.sink = [&](const cards::CardRace& race) {
      if (report.empty() && race.race_columns) kept->Add(race.name, race.race, race.odds);
    };
  }
  work.done = [&] { batch.Close(); };
  // The reading's threads and the saves' together keep within the budget.
  cards::CardReading reading;
  reading.threads = std::max(1u, base::ThreadBudget() - batch.save_threads());
  reading.file_system = &file_system;
  const cards::CardSummary summary = cards::ReadCard(
      options.card, report, options.cp437_of, work,
      [&](std::size_t read, std::size_t size) { bar.Update(read, size); }, reading);
  // A race's run-time error stops the import as it would have stopped the saves.
  batch.Settle();
  if (!report.empty()) {
    bar.Finish();
    report.Write(streams.err);
    return 1;
  }
  int status = 0;
  // The races into the archive before their dogs into the database, as a save keeps them.
  if (kept) kept->Commit();
  try {
    batch.Commit();
  } catch (const files::RuntimeError& error) {
    if (!error.change_made()) throw;
    streams.err << "handicapper: " << options.dir
                << ": the import was made, but the disk did not confirm it (" << error.what()
                << "); a power cut now could still take it back\n";
    status = kMadeUnconfirmed;
  }
  bar.Finish();
  streams.out << "Read " << summary.races << (summary.races == 1 ? " race and " : " races and ")
              << summary.dogs << (summary.dogs == 1 ? " dog: " : " dogs: ") << batch.new_names()
              << " new to the index, " << batch.known_names() << " already in it\n";
  streams.out.flush();
  return status;
}

}  // namespace

int RunImport(const CommandOptions& options, files::FileSystem& file_system,
              const CommandStreams& streams) {
  return RunSayingRuntimeErrors(Import, options, file_system, streams);
}

}  // namespace commands
