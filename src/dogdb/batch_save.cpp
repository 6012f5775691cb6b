#include "dogdb/batch_save.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dogdb/dog_database.h"
#include "platform/file_replacement.h"
#include "platform/runtime_error.h"
#include "race/dog_entry_image.h"
#include "race/slot_array.h"

namespace {

using platform::RecordFile;
using DogName = Text<17>;
using IndexImage = std::array<std::uint8_t, kDogIndexEntryBytes>;

// Appended records are kept in blocks of this many.
constexpr std::size_t kAppendedBlock = 8192;

// A "dupe" entry of the index: one of the old ones as it stands, or one a save made.
struct DupeEntry {
  bool made = false;
  std::int32_t record = 0;
  std::size_t old_at = 0;  // an old one: its place in the old index
};

// Names looked up as they stand, without a string made for each lookup.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

}  // namespace

struct BatchSave::State {
  platform::DataDirectory& files;
  RecordFile index;
  RecordFile info;
  std::vector<DogIndexEntry> old;  // the old index, decoded
  std::vector<std::uint8_t> old_bytes;
  std::size_t old_named = 0;  // old entries before the "dupe" ones
  bool in_order = true;
  bool part_entry_after = false;  // the index ends with bytes short of an entry
  bool rewritten = false;         // a save of the batch rewrites the index
  std::int64_t stored = 0;  // DOGINFO.DAT's records before the batch
  std::int64_t end = 0;     // and with the appended ones
  // Names saved by the batch and their records; they replace old entries of the same name.
  std::unordered_map<std::string, std::int32_t, NameHash, std::equal_to<>> saved;
  std::vector<DupeEntry> dupes;
  // Final images: appended records in order, in blocks that never move once made, and the old
  // records written over.
  std::vector<std::vector<std::uint8_t>> appended;
  std::unordered_map<std::int64_t, std::array<std::uint8_t, kDogEntryBytes>> overwritten;
  std::int64_t known = 0;
  std::int64_t fresh = 0;
  bool added = false;

  explicit State(platform::DataDirectory& f)
      : files(f),
        index(f, std::string(kDogIndexFileName), kDogIndexEntryBytes),
        info(f, std::string(kDogInfoFileName), kDogEntryBytes) {
    index.Open(RecordFile::Access::kRead);
    info.Open(RecordFile::Access::kReadWrite);
    stored = end = info.Count();
    const std::span<const std::uint8_t> mapped = index.Map();
    old_bytes.assign(mapped.begin(), mapped.end());
    part_entry_after = index.MappedPartRecord();
    old.reserve(old_bytes.size() / kDogIndexEntryBytes);
    for (std::size_t at = 0; at < old_bytes.size(); at += kDogIndexEntryBytes) {
      old.push_back(DecodeDogIndexEntry(
          std::span<const std::uint8_t, kDogIndexEntryBytes>(old_bytes.data() + at,
                                                             kDogIndexEntryBytes)));
    }
    old_named = old.size();
    while (old_named > 0 && old[old_named - 1].Name.view() == kDupeName) --old_named;
    for (std::size_t i = old_named; i < old.size(); ++i) dupes.push_back({false, 0, i});
    for (std::size_t i = 0; i < old_named; ++i) {
      const std::string_view name = old[i].Name.view();
      if (CompareDogNames(name, kDupeName) >= 0 ||
          (i > 0 && CompareDogNames(old[i - 1].Name.view(), name) >= 0)) {
        in_order = false;
      }
    }
  }

  // What a save's binary search finds for the name, in an index in order.
  std::optional<std::int32_t> Find(std::string_view name) const {
    if (const auto at = saved.find(name); at != saved.end()) return at->second;
    const auto first = old.begin();
    const auto last = old.begin() + static_cast<std::ptrdiff_t>(old_named);
    const auto at = std::lower_bound(first, last, name, [](const DogIndexEntry& e, std::string_view n) {
      return CompareDogNames(e.Name.view(), n) < 0;
    });
    if (at == last || at->Name.view() != name) return std::nullopt;
    return at->RecordNumber;
  }

  void Write(std::int64_t record, const DogEntry& dog) {
    if (record >= stored) {
      const auto n = static_cast<std::size_t>(record - stored);
      const std::size_t block = n / kAppendedBlock;
      const std::size_t at = n % kAppendedBlock * kDogEntryBytes;
      while (appended.size() <= block) {
        appended.emplace_back().reserve(kAppendedBlock * kDogEntryBytes);
      }
      std::vector<std::uint8_t>& bytes = appended[block];
      if (bytes.size() < at + kDogEntryBytes) bytes.resize(at + kDogEntryBytes);
      EncodeDogEntry(dog, std::span<std::uint8_t, kDogEntryBytes>(bytes.data() + at,
                                                                  kDogEntryBytes));
      return;
    }
    EncodeDogEntry(dog, overwritten[record]);
  }

  void Add(std::span<const DogEntry> dogs) {
    assert(in_order && dogs.size() <= static_cast<std::size_t>(kDogSlots));
    added = true;
    std::array<WorkingPair, kDogSlots> all;
    const std::span<WorkingPair> pairs = std::span(all).first(dogs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      pairs[i] = {DogIndexEntry{DogName(dogs[i].Name.view()), 0}, dogs[i]};
    }
    SortWorkingList(pairs);
    // The records, against the index as the race's save finds it.
    const std::int64_t before = end;
    for (WorkingPair& pair : pairs) {
      if (const auto found = Find(pair.dog.Name.view())) {
        if (*found < 0 || *found >= before) {
          throw platform::RuntimeError(platform::kErrorDiskRead, info.name());
        }
        pair.entry.RecordNumber = *found;
        ++known;
      } else {
        pair.entry.RecordNumber = static_cast<std::int32_t>(end++);
        ++fresh;
      }
    }
    for (const WorkingPair& pair : pairs) Write(pair.entry.RecordNumber, pair.dog);
    // A race of known dogs, each found under its own name, leaves the index as it is, unless
    // it still ends with bytes short of an entry, which a merge drops.
    bool stays = end == before && !(part_entry_after && !rewritten);
    for (const WorkingPair& pair : pairs) {
      stays = stays && pair.entry.Name.view() == pair.dog.Name.view() &&
              pair.entry.Name.view() != kDupeName;
    }
    if (stays) return;
    rewritten = true;
    // The merge: a named entry replaces the old one of its name; the race's "dupe" entries,
    // last in both, replace the index's "dupe" entries one for one, and the rest follow.
    std::size_t dupe = 0;
    for (const WorkingPair& pair : pairs) {
      if (pair.entry.Name.view() != kDupeName) {
        saved.insert_or_assign(pair.entry.Name.str(), pair.entry.RecordNumber);
      } else if (dupe < dupes.size()) {
        dupes[dupe++] = {true, pair.entry.RecordNumber, 0};
      } else {
        dupes.push_back({true, pair.entry.RecordNumber, 0});
        ++dupe;
      }
    }
  }

  void PutEntry(std::vector<std::uint8_t>& out, std::string_view name, std::int32_t record) {
    IndexImage image;
    EncodeDogIndexEntry(DogIndexEntry{DogName(name), record}, image);
    out.insert(out.end(), image.begin(), image.end());
  }

  void PutOld(std::vector<std::uint8_t>& out, std::size_t at) {
    const auto from = old_bytes.begin() + static_cast<std::ptrdiff_t>(at * kDogIndexEntryBytes);
    out.insert(out.end(), from, from + kDogIndexEntryBytes);
  }

  std::vector<std::uint8_t> NewIndex() {
    std::vector<std::pair<std::string_view, std::int32_t>> names(saved.begin(), saved.end());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      return CompareDogNames(a.first, b.first) < 0;
    });
    std::vector<std::uint8_t> out;
    out.reserve((old_named + names.size() + dupes.size()) * kDogIndexEntryBytes);
    std::size_t o = 0;
    for (const auto& [name, record] : names) {
      while (o < old_named && CompareDogNames(old[o].Name.view(), name) < 0) PutOld(out, o++);
      if (o < old_named && old[o].Name.view() == name) ++o;
      PutEntry(out, name, record);
    }
    while (o < old_named) PutOld(out, o++);
    for (const DupeEntry& dupe : dupes) {
      if (dupe.made) {
        PutEntry(out, kDupeName, dupe.record);
      } else {
        PutOld(out, dupe.old_at);
      }
    }
    return out;
  }

  // As a save that appends checks: every old entry must name a record of DOGINFO.DAT.
  void CheckOldEntries() const {
    for (const DogIndexEntry& entry : old) {
      if (entry.RecordNumber < 0 || entry.RecordNumber >= stored) {
        throw platform::RuntimeError(platform::kErrorDiskRead, info.name());
      }
    }
  }

  void WriteRecords() {
    std::int64_t next = stored;
    for (const std::vector<std::uint8_t>& bytes : appended) {
      info.Write(next, bytes);
      next += static_cast<std::int64_t>(bytes.size() / kDogEntryBytes);
    }
    std::vector<std::int64_t> records;
    records.reserve(overwritten.size());
    for (const auto& [record, image] : overwritten) records.push_back(record);
    std::sort(records.begin(), records.end());
    // Neighbouring records in one write.
    std::vector<std::uint8_t> run;
    std::int64_t run_start = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (run.empty()) run_start = records[i];
      const auto& image = overwritten[records[i]];
      run.insert(run.end(), image.begin(), image.end());
      if (i + 1 == records.size() || records[i + 1] != records[i] + 1) {
        info.Write(run_start, run);
        run.clear();
      }
    }
    info.Flush();
  }

  void Commit() {
    if (!added) return;
    if (!rewritten) {
      WriteRecords();
      info.Close();
      return;
    }
    if (end > stored) CheckOldEntries();
    const std::vector<std::uint8_t> entries = NewIndex();
    platform::FileReplacement new_index(files, std::string(kDogIndexTempName),
                                        std::string(kDogIndexFileName), kDogIndexEntryBytes);
    try {
      if (!entries.empty()) new_index.file().Write(0, entries);
      WriteRecords();
      new_index.PutInPlace(index);
    } catch (...) {
      if (!new_index.renamed()) ForgetAppendedRecords(info, stored);
      throw;
    }
    info.Close();
  }
};

BatchSave::BatchSave(platform::DataDirectory& files) : state_(std::make_unique<State>(files)) {}
BatchSave::~BatchSave() = default;
bool BatchSave::IndexInOrder() const { return state_->in_order; }
void BatchSave::Add(std::span<const DogEntry> dogs) { state_->Add(dogs); }
void BatchSave::Commit() { state_->Commit(); }
std::int64_t BatchSave::known_names() const { return state_->known; }
std::int64_t BatchSave::new_names() const { return state_->fresh; }
