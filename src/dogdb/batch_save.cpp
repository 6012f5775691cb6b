// The batch's saves as stages over bounded queues. The races come in card order, a block of
// prepared races at a time, from whoever reads the card (Add):
//
//   the reading's threads          save threads (SaveThreads: 3, 1 or 0)
//   ---------------------          -----------------------------------------------------------
//   PreparedRaces blocks ─► [to_number] ─► BatchNumbering ─► [to_place] ─► BatchPlacing ─┐
//        ▲                                  (records, the      (images put where their   │
//        │                                   index's names)     records go)              │
//        └───── spent blocks: to_number's return lane ◄──────────────────────────────────┤
//                                                                                        ▼
//                       written memory: to_write's return lane ◄── AppendWriting ◄─ [to_write]
//                                                                 (DOGINFO.DAT's end)
//
// With three threads each stage has its own; with one, that thread takes each block through
// the three in turn; with none, the thread that adds a block does. The first error met stops
// every stage and is thrown to the one adding races (Add, Settle). Once the last race is
// numbered, the numbering's thread sorts the new index's names, on as many threads as the
// budget leaves.
#include "dogdb/batch_save.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/bounded_queue.h"
#include "dogdb/batch_numbering.h"
#include "dogdb/batch_placing.h"
#include "dogdb/dog_database.h"
#include "dogdb/save_plan.h"
#include "files/change_journal.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"

namespace dogdb {

namespace {

using files::RecordFile;
using EntryBytes = std::span<const std::uint8_t, kDogIndexEntryBytes>;
using Block = std::unique_ptr<PreparedRaces>;

// Blocks under way between the stages: enough that none waits on another's every hiccup, few
// enough that their memory stays small.
constexpr std::size_t kBlocksToNumber = 16;
constexpr std::size_t kBlocksToPlace = 8;
constexpr std::size_t kBlocksToWrite = 3;

}  // namespace

// Two threads read best with both, the saves then done on the thread that adds the races.
unsigned BatchSave::SaveThreads(unsigned budget) {
  if (budget >= 6) return 3;
  return budget >= 3 ? 1 : 0;
}

struct BatchSave::State {
  files::DataDirectory& files;
  RecordFile index;
  RecordFile info;
  // The old index's whole entries where they lie, mapped until the new index replaces it.
  std::span<const std::uint8_t> old;
  std::size_t old_named = 0;  // old entries before the "dupe" ones
  bool in_order = true;
  bool part_entry_after = false;  // the index ends with bytes short of an entry
  std::int64_t stored = 0;        // DOGINFO.DAT's records before the batch
  std::int64_t stored_bytes = 0;  // and its size
  // Appended records go to disk as their blocks fill when DOGINFO.DAT ends on a whole record,
  // so that cutting them off gives back the file as it was.
  bool streams = false;
  bool added = false;
  bool committed = false;
  const unsigned budget;
  const unsigned save_threads;
  // Begun before the first appended block goes out, or at Commit.
  files::ChangeJournal journal;

  std::optional<BatchNumbering> numbering;
  std::optional<BatchPlacing> placing;
  std::optional<std::vector<std::uint8_t>> index_entries;  // the numbering's last work

  base::BoundedQueue<Block> to_number{kBlocksToNumber};
  base::BoundedQueue<Block> to_place{kBlocksToPlace};
  base::BoundedQueue<AppendBlock> to_write{kBlocksToWrite};
  std::vector<std::thread> threads;
  Block filling;  // races added one by one, not yet handed on

  State(files::DataDirectory& f, unsigned threads_budget)
      : files(f),
        index(f, std::string(kDogIndexFileName), kDogIndexEntryBytes),
        info(f, std::string(kDogInfoFileName), race::kDogEntryBytes),
        budget(std::max(threads_budget, 1u)),
        save_threads(SaveThreads(budget)),
        journal(f) {
    index.Open(RecordFile::Access::kRead);
    info.Open(RecordFile::Access::kReadWrite);
    stored = info.Count();
    stored_bytes = info.SizeInBytes();
    old = index.Map();
    part_entry_after = index.MappedPartRecord();
    const std::size_t old_count = old.size() / kDogIndexEntryBytes;
    old_named = old_count;
    while (old_named > 0 && OldName(old_named - 1) == kDupeName) --old_named;
    for (std::size_t i = 0; i < old_named && in_order; ++i) {
      const std::string_view name = OldName(i);
      in_order = CompareDogNames(name, kDupeName) < 0 &&
                 (i == 0 || CompareDogNames(OldName(i - 1), name) < 0);
    }
    std::array<std::uint8_t, race::kDogEntryBytes> past_end;
    streams = info.ReadAvailable(stored, past_end) == 0;
    numbering.emplace(stored, old_count - old_named, part_entry_after, info.name());
    placing.emplace(stored, streams);
  }

  ~State() {
    Halt(nullptr);
    Join();
    if (!committed) journal.Undo();
  }

  EntryBytes OldEntry(std::size_t at) const {
    return EntryBytes(old.data() + at * kDogIndexEntryBytes, kDogIndexEntryBytes);
  }
  std::string_view OldName(std::size_t at) const { return DogIndexEntryName(OldEntry(at)); }

  // What a save's binary search finds for the name in the index as it was before the batch,
  // which does not change meanwhile: any thread may ask.
  std::optional<std::int32_t> OldRecordOf(std::string_view name) const {
    const auto found = SearchDogIndex(
        static_cast<std::int64_t>(old_named),
        [this](std::int64_t at) { return OldEntry(static_cast<std::size_t>(at)); }, name);
    if (!found) return std::nullopt;
    return found->RecordNumber;
  }

  // ---- The stages ------------------------------------------------------------------------

  // The journal is on disk before the first appended block, so that a change stopped anywhere
  // after has its appended records cut off.
  void WriteAppended(const AppendBlock& block) {
    if (!journal.begun()) {
      RecordFile* const changed[] = {&info};
      journal.Begin(changed, /*at_once=*/true);
    }
    const std::int64_t position = stored + static_cast<std::int64_t>(block.first);
    info.Write(position, std::span<const std::uint8_t>(block.memory.get(), block.bytes));
    info.StartWriteOut(position, static_cast<std::int64_t>(block.bytes / race::kDogEntryBytes));
  }

  // The placing of a block, its whole appended blocks handed to `write`, and the written
  // blocks' memory taken back.
  void Place(const PreparedRaces& block, const BatchPlacing::Release& write) {
    while (std::optional<AppendBlock> written = to_write.TakeSpare()) {
      placing->Recycle(std::move(written->memory));
    }
    placing->Place(block, write);
  }
  void WriteNow(AppendBlock block) {
    WriteAppended(block);
    to_write.GiveBack(std::move(block));
  }

  // The names in index order, once every race is numbered.
  void SortNames(unsigned threads_left) {
    if (numbering->index_changes()) index_entries = numbering->IndexEntries(threads_left);
  }

  // Runs `stage`; the first error met stops every stage.
  template <typename Stage>
  void Guarded(const Stage& stage) {
    try {
      stage();
    } catch (...) {
      Halt(std::current_exception());
    }
  }
  void Halt(std::exception_ptr error) {
    to_number.Fail(error);
    to_place.Fail(error);
    to_write.Fail(error);
  }

  void NumberingThread() {
    Guarded([this] {
      while (std::optional<Block> block = to_number.Pop()) {
        numbering->Number(**block);
        if (!to_place.Push(std::move(*block))) return;
      }
      to_place.Close();
      if (!to_number.failed()) SortNames(std::max(1u, budget - 2));
    });
  }
  void PlacingThread() {
    Guarded([this] {
      while (std::optional<Block> block = to_place.Pop()) {
        Place(**block, [this](AppendBlock whole) { to_write.Push(std::move(whole)); });
        (*block)->Clear();
        to_number.GiveBack(std::move(*block));
      }
      to_write.Close();
    });
  }
  void WritingThread() {
    Guarded([this] {
      while (std::optional<AppendBlock> block = to_write.Pop()) WriteNow(std::move(*block));
    });
  }
  // All three stages, a block at a time.
  void SaveBlock(PreparedRaces& block) {
    numbering->Number(block);
    Place(block, [this](AppendBlock whole) { WriteNow(std::move(whole)); });
    block.Clear();
  }
  void SavingThread() {
    Guarded([this] {
      while (std::optional<Block> block = to_number.Pop()) {
        SaveBlock(**block);
        to_number.GiveBack(std::move(*block));
      }
      if (!to_number.failed()) SortNames(budget);
    });
  }

  void StartSaving() {
    if (added) return;
    added = true;
    if (save_threads == 3) {
      threads.emplace_back([this] { NumberingThread(); });
      threads.emplace_back([this] { PlacingThread(); });
      if (streams) {
        threads.emplace_back([this] { WritingThread(); });
      } else {
        to_write.Close();  // nothing goes out before Commit
      }
    } else if (save_threads == 1) {
      threads.emplace_back([this] { SavingThread(); });
    }
  }

  void Join() {
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
    threads.clear();
  }

  // ---- The reader's side -----------------------------------------------------------------

  // A race prepared on the calling thread: races go to the saves some hundreds at a time.
  void Add(std::span<const race::DogEntry> dogs) {
    constexpr std::size_t kBlockRaces = 256;
    if (!filling) filling = std::make_unique<PreparedRaces>();
    Prepare(*filling, dogs);
    if (filling->races() >= kBlockRaces) filling = Add(std::move(filling));
  }

  void Prepare(PreparedRaces& into, std::span<const race::DogEntry> dogs) const {
    into.Add(dogs, [this](std::string_view name) { return OldRecordOf(name); });
  }

  Block Add(Block races) {
    StartSaving();
    // The races added one by one before these go first (when these are they, `filling` is
    // empty now).
    if (filling && filling->races() > 0) filling = Add(std::move(filling));
    if (races->races() == 0) return races;
    if (threads.empty()) {
      to_number.ThrowFailure();
      Guarded([&] { SaveBlock(*races); });
      to_number.ThrowFailure();
      return races;
    }
    if (!to_number.Push(std::move(races))) {
      Settle();  // throws what stopped the saves
    }
    if (std::optional<Block> spare = to_number.TakeSpare()) return std::move(*spare);
    return std::make_unique<PreparedRaces>();
  }

  void Close() {
    if (filling && filling->races() > 0) filling = Add(std::move(filling));
    to_number.Close();
  }

  void Settle() {
    Close();
    Join();
    to_number.ThrowFailure();
    to_place.ThrowFailure();
    to_write.ThrowFailure();
    if (added && !index_entries && numbering->index_changes()) SortNames(budget);
  }

  // The batch's save plan, the one a save follows: the records written over in file order with
  // their final images, the appended ones still held, the names merged into the index.
  void Commit() {
    Settle();
    if (!added) return;
    SavePlan plan;
    plan.stored = stored;
    plan.stored_bytes = stored_bytes;
    plan.appended = numbering->end() - stored;
    plan.merge_beside = budget >= 2;  // every other thread of the batch has ended
    placing->Plan(plan);
    if (numbering->index_changes()) {
      plan.index_changes = true;
      plan.entries = *index_entries;
      index.WillReadMappingInOrder();
    }
    try {
      CommitSave(files, info, index, old, plan, journal);
    } catch (const files::RuntimeError& error) {
      committed = error.change_made();
      throw;
    }
    committed = true;
    info.Close();
  }
};

BatchSave::BatchSave(files::DataDirectory& files, unsigned threads)
    : state_(std::make_unique<State>(files, threads)) {}
BatchSave::~BatchSave() = default;
bool BatchSave::IndexInOrder() const { return state_->in_order; }
unsigned BatchSave::save_threads() const { return state_->save_threads; }
void BatchSave::Add(std::span<const race::DogEntry> dogs) { state_->Add(dogs); }
void BatchSave::Prepare(PreparedRaces& into, std::span<const race::DogEntry> dogs) const {
  state_->Prepare(into, dogs);
}
std::unique_ptr<PreparedRaces> BatchSave::Add(std::unique_ptr<PreparedRaces> races) {
  return state_->Add(std::move(races));
}
void BatchSave::Close() { state_->Close(); }
void BatchSave::Expect(std::int64_t dogs) {
  // Beyond this the table grows as names come.
  constexpr std::int64_t kMostExpected = 8'000'000;
  if (!state_->added && dogs > 0) {
    state_->numbering->Expect(static_cast<std::size_t>(std::min(dogs, kMostExpected)));
  }
}
void BatchSave::Settle() { state_->Settle(); }
void BatchSave::Commit() { state_->Commit(); }
std::int64_t BatchSave::known_names() const { return state_->numbering->known(); }
std::int64_t BatchSave::new_names() const { return state_->numbering->fresh(); }

}  // namespace dogdb
