#include "dogdb/batch_save.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dogdb/append_writer.h"
#include "dogdb/dog_database.h"
#include "dogdb/dog_name_table.h"
#include "dogdb/prepared_races.h"
#include "dogdb/race_handoff.h"
#include "dogdb/record_images.h"
#include "dogdb/save_plan.h"
#include "files/change_journal.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"
#include "race/slot_array.h"

namespace dogdb {

namespace {

using files::RecordFile;
using DogName = Text<17>;
using EntryBytes = std::span<const std::uint8_t, kDogIndexEntryBytes>;

// A "dupe" entry of the index: one of the old ones as it stands, or one a save made.
struct DupeEntry {
  bool made = false;
  std::int32_t record = 0;
  std::size_t old_at = 0;  // an old one: its place in the old index
};

}  // namespace

struct BatchSave::State {
  files::DataDirectory& files;
  RecordFile index;
  RecordFile info;
  // The old index's whole entries where they lie, mapped until the new index replaces it.
  std::span<const std::uint8_t> old;
  std::size_t old_count = 0;
  std::size_t old_named = 0;  // old entries before the "dupe" ones
  bool in_order = true;
  bool part_entry_after = false;  // the index ends with bytes short of an entry
  bool rewritten = false;         // a save of the batch rewrites the index
  std::int64_t stored = 0;        // DOGINFO.DAT's records before the batch
  std::int64_t end = 0;           // and with the appended ones
  // Names saved by the batch and their records; they replace old entries of the same name.
  DogNameTable saved;
  std::vector<DupeEntry> dupes;
  // Final images: the appended records in order, and the records written over once they were
  // on disk (old ones, and appended ones already written), each with its record number; a
  // record's place among them + 1 is overwritten_place[record] (0: none yet).
  RecordImages appended;
  RecordImages overwritten;
  std::vector<std::int32_t> overwritten_record;
  std::vector<std::uint32_t> overwritten_place;
  // Appended records go to disk as their blocks fill when DOGINFO.DAT ends on a whole record,
  // so that cutting them off gives back the file as it was.
  bool streams = false;
  std::int64_t known = 0;
  std::int64_t fresh = 0;
  bool added = false;
  bool committed = false;
  std::int64_t stored_bytes = 0;  // DOGINFO.DAT's size before the batch
  // Begun before the first appended block goes out, or at Commit.
  files::ChangeJournal journal;
  // The saving thread, fed by the handoff; the placing thread after it; the thread that writes
  // the appended blocks it releases, when they go out before Commit. The error that stopped
  // them, and the numbered blocks waiting to be placed, under placing_mutex.
  RaceHandoff handoff;
  std::thread saver;
  std::thread placer;
  std::mutex placing_mutex;
  std::condition_variable placing_changed;
  std::deque<std::unique_ptr<PreparedRaces>> numbered;
  bool numbering_done = false;
  bool halted = false;
  std::exception_ptr failure;
  std::unique_ptr<AppendWriter> writer;
  std::unique_ptr<PreparedRaces> filling;  // races added one by one, not yet handed over
  std::optional<std::vector<std::uint8_t>> sorted_names;  // the saver's last work

  explicit State(files::DataDirectory& f)
      : files(f),
        index(f, std::string(kDogIndexFileName), kDogIndexEntryBytes),
        info(f, std::string(kDogInfoFileName), kDogEntryBytes),
        journal(f) {
    index.Open(RecordFile::Access::kRead);
    info.Open(RecordFile::Access::kReadWrite);
    stored = end = info.Count();
    stored_bytes = info.SizeInBytes();
    old = index.Map();
    part_entry_after = index.MappedPartRecord();
    old_count = old.size() / kDogIndexEntryBytes;
    old_named = old_count;
    while (old_named > 0 && OldName(old_named - 1) == kDupeName) --old_named;
    for (std::size_t i = old_named; i < old_count; ++i) dupes.push_back({false, 0, i});
    for (std::size_t i = 0; i < old_named && in_order; ++i) {
      const std::string_view name = OldName(i);
      in_order = CompareDogNames(name, kDupeName) < 0 &&
                 (i == 0 || CompareDogNames(OldName(i - 1), name) < 0);
    }
    std::array<std::uint8_t, kDogEntryBytes> past_end;
    streams = info.ReadAvailable(stored, past_end) == 0;
  }

  ~State() {
    {
      const std::lock_guard lock(placing_mutex);
      halted = true;
      placing_changed.notify_all();
    }
    handoff.Stop();
    if (saver.joinable()) saver.join();
    if (placer.joinable()) placer.join();
    writer.reset();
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

  RecordImages::Image ImageOf(std::int64_t record) {
    const auto at = static_cast<std::size_t>(record - stored);
    if (record >= stored && at >= appended.released()) {
      return at == appended.size() ? appended.Add() : appended.At(at);
    }
    if (overwritten_place.size() <= static_cast<std::size_t>(record)) {
      overwritten_place.resize(
          std::max(static_cast<std::size_t>(record) + 1, 2 * overwritten_place.size()));
    }
    std::uint32_t& place = overwritten_place[static_cast<std::size_t>(record)];
    if (place != 0) return overwritten.At(place - 1);
    overwritten_record.push_back(static_cast<std::int32_t>(record));
    place = static_cast<std::uint32_t>(overwritten.size() + 1);
    return overwritten.Add();
  }

  // One race's save, worked out in memory on its working list (prepared: sorted, the images
  // made), the dogs from `first` on: the records, against the index as the race's save finds
  // it, and the index's entries.
  void Number(PreparedRaces& races, std::size_t first, std::size_t count) {
    assert(in_order && count <= static_cast<std::size_t>(kDogSlots));
    const std::int64_t before = end;
    for (std::size_t i = first; i < first + count; ++i) {
      const PreparedRaces::Dog& dog = races.dog(i);
      std::optional<std::int32_t> found = saved.Find(dog.name.view(), dog.name_hash);
      if (!found) found = dog.old_record;
      if (found) {
        if (*found < 0 || *found >= before) {
          throw files::RuntimeError(files::kErrorDiskRead, info.name());
        }
        races.record(i) = *found;
        ++known;
      } else {
        races.record(i) = static_cast<std::int32_t>(end++);
        ++fresh;
      }
    }
    // A race of known dogs, each found under its own name, leaves the index as it is, unless
    // it still ends with bytes short of an entry, which a merge drops.
    bool stays = end == before && !(part_entry_after && !rewritten);
    for (std::size_t i = first; i < first + count; ++i) {
      const PreparedRaces::Dog& dog = races.dog(i);
      stays = stays && dog.entry_name.view() == dog.name.view() &&
              dog.entry_name.view() != kDupeName;
    }
    if (stays) return;
    rewritten = true;
    // The merge: a named entry replaces the old one of its name; the race's "dupe" entries,
    // last in both, replace the index's "dupe" entries one for one, and the rest follow.
    std::size_t dupe = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      const std::string_view entry_name = races.dog(i).entry_name.view();
      if (entry_name != kDupeName) {
        const PreparedRaces::Dog& dog = races.dog(i);
        saved.Set(entry_name,
                  entry_name == dog.name.view() ? dog.name_hash : DogNameTable::HashOf(entry_name),
                  races.record(i));
      } else if (dupe < dupes.size()) {
        dupes[dupe++] = {true, races.record(i), 0};
      } else {
        dupes.push_back({true, races.record(i), 0});
        ++dupe;
      }
    }
  }

  // The numbered races' images, each its record's final image so far. New records were
  // numbered in this order, so each is the next appended image.
  void PlaceImages(PreparedRaces& races) {
    for (std::size_t i = 0; i < races.dogs(); ++i) {
      const PreparedRaces::Image image = races.image(i);
      std::memcpy(ImageOf(races.record(i)).data(), image.data(), kDogEntryBytes);
    }
  }

  // On the writing thread, while the card is read. The journal is on disk before the first
  // block, so that a change stopped anywhere after has its appended records cut off.
  void WriteAppended(std::size_t first, std::span<const std::uint8_t> images) {
    if (!journal.begun()) {
      RecordFile* const changed[] = {&info};
      journal.Begin(changed, /*at_once=*/true);
    }
    const std::int64_t position = stored + static_cast<std::int64_t>(first);
    info.Write(position, images);
    info.StartWriteOut(position, static_cast<std::int64_t>(images.size() / kDogEntryBytes));
  }

  // The saving thread: the races in order, block by block, numbered, then handed to the
  // placing thread.
  void SaveRaces() {
    try {
      while (std::unique_ptr<PreparedRaces> block = handoff.Take()) {
        // Each race's names are fetched from the table while the race before is saved.
        std::size_t first = 0;
        for (const std::uint8_t count : block->counts()) {
          const std::size_t next_end = std::min(first + 2 * count, block->dogs());
          for (std::size_t next = first + count; next < next_end; ++next) {
            saved.Prefetch(block->dog(next).name_hash);
          }
          Number(*block, first, count);
          first += count;
        }
        const std::lock_guard lock(placing_mutex);
        numbered.push_back(std::move(block));
        placing_changed.notify_all();
      }
      // The names in index order, for the new index, while the last images are placed.
      if (rewritten && !Halted()) sorted_names = saved.SortedEntries();
    } catch (...) {
      Fail(std::current_exception());
    }
    const std::lock_guard lock(placing_mutex);
    numbering_done = true;
    placing_changed.notify_all();
  }

  // The placing thread: the numbered blocks' images put in place, whole blocks of appended
  // ones handed to the writer, and each block back for the reader to fill again. The handoff's
  // bound holds for the blocks here too.
  void PlaceRaces() {
    try {
      for (;;) {
        std::unique_ptr<PreparedRaces> block;
        {
          std::unique_lock lock(placing_mutex);
          placing_changed.wait(lock, [this] { return halted || numbering_done || !numbered.empty(); });
          if (halted || numbered.empty()) break;
          block = std::move(numbered.front());
          numbered.pop_front();
        }
        PlaceImages(*block);
        if (writer) {
          while (std::unique_ptr<std::uint8_t[]> memory = writer->TakeWritten()) {
            appended.Recycle(std::move(memory));
          }
          appended.ReleaseWholeBlocks(
              [this](std::size_t first, std::unique_ptr<std::uint8_t[]> images, std::size_t bytes) {
                writer->Put(first, std::move(images), bytes);
              });
        }
        handoff.Return(std::move(block));
      }
      if (writer && !Halted()) writer->Finish();
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // The first error either thread met stops both, and the reader.
  void Fail(std::exception_ptr error) {
    {
      const std::lock_guard lock(placing_mutex);
      if (!failure) failure = error;
      halted = true;
      placing_changed.notify_all();
    }
    handoff.Stop();
  }

  bool Halted() {
    const std::lock_guard lock(placing_mutex);
    return halted;
  }

  void StartSaving() {
    added = true;
    if (!saver.joinable()) {
      if (streams) {
        writer = std::make_unique<AppendWriter>(
            [this](std::size_t first, std::span<const std::uint8_t> images) {
              WriteAppended(first, images);
            });
      }
      saver = std::thread([this] { SaveRaces(); });
      placer = std::thread([this] { PlaceRaces(); });
    }
  }

  // A race prepared on the calling thread: races go to the saves some hundreds at a time.
  void Add(std::span<const DogEntry> dogs) {
    constexpr std::size_t kBlockRaces = 256;
    if (!filling) filling = std::make_unique<PreparedRaces>();
    Prepare(*filling, dogs);
    if (filling->races() >= kBlockRaces) filling = Add(std::move(filling));
  }

  void Prepare(PreparedRaces& into, std::span<const DogEntry> dogs) const {
    into.Add(dogs, [this](std::string_view name) { return OldRecordOf(name); });
  }

  std::unique_ptr<PreparedRaces> Add(std::unique_ptr<PreparedRaces> races) {
    StartSaving();
    // The races added one by one before these go first (when these are they, `filling` is
    // empty now).
    if (filling && filling->races() > 0) filling = Add(std::move(filling));
    std::unique_ptr<PreparedRaces> empty = handoff.Put(std::move(races));
    if (empty) return empty;
    Settle();  // throws what stopped the saves
    return std::make_unique<PreparedRaces>();
  }

  void Close() {
    if (filling && filling->races() > 0) filling = Add(std::move(filling));
    handoff.Close();
  }

  void Settle() {
    Close();
    if (saver.joinable()) saver.join();
    if (placer.joinable()) placer.join();
    if (failure) std::rethrow_exception(failure);
  }

  // The batch's save plan, the one a save follows: the records written over in file order with
  // their final images, the appended ones still held, the names merged into the index.
  void Commit() {
    Settle();
    if (!added) return;
    SavePlan plan;
    plan.stored = stored;
    plan.stored_bytes = stored_bytes;
    plan.appended = end - stored;
    std::vector<std::uint32_t> order(overwritten.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return overwritten_record[a] < overwritten_record[b];
    });
    std::vector<std::int32_t> records(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) records[i] = overwritten_record[order[i]];
    plan.overwritten = records;
    plan.overwritten_image = [&](std::size_t i) { return RecordImage(overwritten.At(order[i])); };
    plan.held_appends = [&](const SavePlan::WriteRun& write) {
      appended.ForEachHeldRun([&](std::size_t first, std::span<const std::uint8_t> images) {
        write(stored + static_cast<std::int64_t>(first), images);
      });
    };
    std::vector<std::uint8_t> entries;
    if (rewritten) {
      entries = sorted_names ? std::move(*sorted_names) : saved.SortedEntries();
      std::array<std::uint8_t, kDogIndexEntryBytes> made;
      for (const DupeEntry& dupe : dupes) {
        if (!dupe.made) break;  // the made ones come first
        EncodeDogIndexEntry(DogIndexEntry{DogName(kDupeName), dupe.record}, made);
        entries.insert(entries.end(), made.begin(), made.end());
      }
      plan.index_changes = true;
      plan.entries = entries;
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

BatchSave::BatchSave(files::DataDirectory& files) : state_(std::make_unique<State>(files)) {}
BatchSave::~BatchSave() = default;
bool BatchSave::IndexInOrder() const { return state_->in_order; }
void BatchSave::Add(std::span<const DogEntry> dogs) { state_->Add(dogs); }
void BatchSave::Prepare(PreparedRaces& into, std::span<const DogEntry> dogs) const {
  state_->Prepare(into, dogs);
}
std::unique_ptr<PreparedRaces> BatchSave::Add(std::unique_ptr<PreparedRaces> races) {
  return state_->Add(std::move(races));
}
void BatchSave::Close() { state_->Close(); }
void BatchSave::Expect(std::int64_t dogs) {
  // Beyond this the table grows as names come.
  constexpr std::int64_t kMostExpected = 8'000'000;
  if (!state_->saver.joinable() && dogs > 0) {
    state_->saved.Reserve(static_cast<std::size_t>(std::min(dogs, kMostExpected)));
  }
}
void BatchSave::Settle() { state_->Settle(); }
void BatchSave::Commit() { state_->Commit(); }
std::int64_t BatchSave::known_names() const { return state_->known; }
std::int64_t BatchSave::new_names() const { return state_->fresh; }

}  // namespace dogdb
