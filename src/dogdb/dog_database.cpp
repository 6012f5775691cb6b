#include "dogdb/dog_database.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_replacement.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"
#include "race/slot_array.h"

namespace {

using files::DataDirectory;
using files::RecordFile;

using DogName = Text<17>;

constexpr std::size_t kIndexNameAt = 0;
constexpr std::size_t kIndexRecordNumberAt = 18;
static_assert(kIndexRecordNumberAt == kIndexNameAt + DogName::kBytes);
static_assert(kDogIndexEntryBytes == kIndexRecordNumberAt + sizeof(std::int32_t));

// The new index is written in windows of whole blocks, a block being this many entries, 22
// whole pages; each window starts at a multiple of the block. The windows grow from one block
// to a dozen, a megabyte, the size the page cache takes at its cheapest.
constexpr std::size_t kIndexBlockEntries = 4096;
static_assert(kIndexBlockEntries * kDogIndexEntryBytes % 4096 == 0);
constexpr std::size_t kIndexWindowEntries = 12 * kIndexBlockEntries;


void PutI32LE(std::span<std::uint8_t, 4> out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// One load where the machine's order is the file's: the save reads every entry's number.
std::int32_t GetI32LE(std::span<const std::uint8_t, 4> in) {
  std::uint32_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, in.data(), in.size());
  } else {
    for (std::size_t i = 0; i < in.size(); ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  }
  return static_cast<std::int32_t>(bits);
}

using IndexImage = std::array<std::uint8_t, kDogIndexEntryBytes>;
using DogImage = std::array<std::uint8_t, kDogEntryBytes>;

RecordFile DogInfoFile(DataDirectory& files) {
  return RecordFile(files, std::string(kDogInfoFileName), kDogEntryBytes);
}

// DOGINDEX.DAT as it is now, mapped for the run: its whole entries, and whether bytes short of
// an entry follow them.
struct IndexNow {
  std::span<const std::uint8_t> entries;
  bool part_entry_after;
};

RecordFile& KeptIndex(DataDirectory& files) {
  return files.Kept(kDogIndexFileName, kDogIndexEntryBytes);
}

IndexNow MapIndex(DataDirectory& files) {
  RecordFile& index = KeptIndex(files);
  const std::span<const std::uint8_t> entries = index.Map();
  return {entries, index.MappedPartRecord()};
}

std::optional<DogIndexEntry> FindIn(std::span<const std::uint8_t> entries, std::string_view name) {
  return SearchDogIndex(
      static_cast<std::int64_t>(entries.size() / kDogIndexEntryBytes),
      [entries](std::int64_t entry) {
        return entries.subspan(static_cast<std::size_t>(entry) * kDogIndexEntryBytes)
            .first<kDogIndexEntryBytes>();
      },
      name);
}

}  // namespace

// ---- The save's working list ----------------------------------------------------------------

// Bubble passes by the entries' names. Of two neighbours with the same name the lower one is
// renamed "dupe" first, which sorts after every typed name, so of several dogs with one name the
// one from the highest slot keeps it and the others' entries end up behind the named ones.
void SortWorkingList(std::span<WorkingPair> pairs) {
  bool swapped;
  do {
    swapped = false;
    for (std::size_t i = 1; i < pairs.size(); ++i) {
      DogName& before = pairs[i - 1].entry.Name;
      const DogName& at = pairs[i].entry.Name;
      if (at.view() == before.view()) before = DogName(kDupeName);
      if (CompareDogNames(at.view(), before.view()) < 0) {
        std::swap(pairs[i - 1], pairs[i]);
        swapped = true;
      }
    }
  } while (swapped);
}

namespace {

// Settles every record number before anything is written, so a damaged index stops the save
// before DOGINFO.DAT has changed. A known dog keeps its record; a new one goes to the end. The
// index does not change meanwhile, so two new dogs of one name are both appended, and two known
// ones of one name both go to its record, the later in sorted order last.
struct Settled {
  bool appends;  // a dog goes to the end
  // The merge would give back the index as it is: every entry is found under its own name,
  // which is not the "dupe" that several entries may carry, and so replaced by one with the
  // same record.
  bool index_stays;
};

Settled SettleRecordNumbers(std::span<const std::uint8_t> index, std::span<WorkingPair> pairs,
                            std::int64_t stored, const std::string& info_name) {
  std::int64_t end = stored;
  bool index_stays = true;
  for (WorkingPair& pair : pairs) {
    const std::string_view name = pair.dog.Name.view();
    index_stays = index_stays && pair.entry.Name.view() == name && name != kDupeName;
    if (const auto found = FindIn(index, name)) {
      // Writing at the end would append: an entry naming no record is a damaged index.
      if (found->RecordNumber < 0 || found->RecordNumber >= stored) {
        throw files::RuntimeError(files::kErrorDiskRead, info_name);
      }
      pair.entry.RecordNumber = found->RecordNumber;
    } else {
      pair.entry.RecordNumber = static_cast<std::int32_t>(end++);
    }
  }
  return {end > stored, index_stays && end == stored};
}

// On disk before any index names them.
void WriteRecords(RecordFile& info, std::span<const WorkingPair> pairs) {
  DogImage image;
  for (const WorkingPair& pair : pairs) {
    EncodeDogEntry(pair.dog, image);
    info.Write(pair.entry.RecordNumber, image);
  }
  info.Flush();
}

}  // namespace

// Records appended by a save that failed before its index took over are named by no index:
// cut off, they leave DOGINFO.DAT as it was, and saving again makes what one clean save makes.
// Where even that fails they stay, unreachable and harmless.
void ForgetAppendedRecords(RecordFile& info, std::int64_t stored) {
  try {
    if (info.IsOpen() && info.Count() > stored) info.Truncate(stored);
  } catch (const files::RuntimeError&) {
  }
}

namespace {

// ---- The merge ------------------------------------------------------------------------------

// The name of entry `entry` (from 0) of raw index bytes, cut as the codec cuts it.
std::string_view NameAt(std::span<const std::uint8_t> entries, std::size_t entry) {
  return DogIndexEntryName(
      entries.subspan(entry * kDogIndexEntryBytes).first<kDogIndexEntryBytes>());
}

// The first entry from `from` on whose name does not sort before `name`, by halving, as the
// index is sorted: where the merge puts `name`.
std::size_t InsertionPoint(std::span<const std::uint8_t> entries, std::size_t from,
                           std::string_view name) {
  std::size_t lo = from;
  std::size_t hi = entries.size() / kDogIndexEntryBytes;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (CompareDogNames(NameAt(entries, mid), name) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The record count of DOGINFO.DAT that every old entry must stay below, when it is checked.
struct RecordLimit {
  std::int64_t records;
  std::string file_name;
};

// With a limit, an old entry naming a record outside DOGINFO.DAT is a damaged database: it
// would name a dog appended now. One pass over the record numbers alone, as the entries come
// into the window to be written, while they are in the cache.
class RecordCheck {
 public:
  explicit RecordCheck(const std::optional<RecordLimit>& limit) : limit_(limit) {
    // Read unsigned, a negative number is at least 2^31, past every record a number can name.
    if (limit_) end_ = static_cast<std::uint32_t>(std::min<std::int64_t>(limit_->records, kPast));
  }

  void operator()(std::span<const std::uint8_t> entries) const {
    if (!limit_) return;
    std::uint32_t highest = 0;
    for (std::size_t at = kIndexRecordNumberAt; at < entries.size(); at += kDogIndexEntryBytes) {
      highest = std::max(highest, static_cast<std::uint32_t>(GetI32LE(
                                      std::span<const std::uint8_t, 4>(entries.data() + at, 4))));
    }
    if (highest >= end_) throw files::RuntimeError(files::kErrorDiskRead, limit_->file_name);
  }

 private:
  static constexpr std::int64_t kPast = std::int64_t{1} << 31;
  const std::optional<RecordLimit>& limit_;
  std::uint32_t end_ = 0;
};

// The new index, written from its start onwards a window at a time: old entries are read
// into place in the window and checked there, new ones encoded between them, and the full
// window written in one piece. The old entries are read from the file, not the mapping, so a
// file another program cuts short meanwhile is a failed read, never a fault.
class NewIndexWriter {
 public:
  NewIndexWriter(RecordFile& old_index, RecordFile& file, const RecordCheck& check)
      : old_(old_index),
        file_(file),
        check_(check),
        window_(std::make_unique_for_overwrite<std::uint8_t[]>(kIndexWindowEntries *
                                                               kDogIndexEntryBytes)) {}

  // Old entries `from` up to `to` (from 0, `to` excluded).
  void PutOld(std::size_t from, std::size_t to) {
    while (from < to) {
      const std::size_t count = std::min(size_ - filled_, to - from);
      const std::span<std::uint8_t> part = Window().subspan(filled_ * kDogIndexEntryBytes,
                                                            count * kDogIndexEntryBytes);
      old_.Read(static_cast<std::int64_t>(from), part);
      check_(part);
      from += count;
      filled_ += count;
      if (filled_ == size_) WriteOut();
    }
  }
  void PutNew(const DogIndexEntry& entry) {
    EncodeDogIndexEntry(
        entry, Window().subspan(filled_ * kDogIndexEntryBytes).first<kDogIndexEntryBytes>());
    if (++filled_ == size_) WriteOut();
  }
  void Finish() { WriteOut(); }

 private:
  std::span<std::uint8_t> Window() {
    return {window_.get(), kIndexWindowEntries * kDogIndexEntryBytes};
  }
  void WriteOut() {
    if (filled_ == 0) return;
    file_.Write(written_, Window().first(filled_ * kDogIndexEntryBytes));
    written_ += static_cast<std::int64_t>(filled_);
    filled_ = 0;
    size_ = std::min(2 * size_, kIndexWindowEntries);
  }

  RecordFile& old_;
  RecordFile& file_;
  const RecordCheck& check_;
  std::unique_ptr<std::uint8_t[]> window_;
  std::size_t size_ = kIndexBlockEntries;  // entries the window holds now
  std::size_t filled_ = 0;
  std::int64_t written_ = 0;
};

// Both sides ascending. Each working entry goes where a binary search over the old entries
// after the last one puts it, and the old runs between are copied whole; an old entry right
// there with the working entry's name is dropped, so a saved dog keeps one entry, carrying the
// record just written. Every old entry passes the check, a dropped one too.
void MergeIndex(std::span<const std::uint8_t> old_entries, RecordFile& old_index,
                std::span<const WorkingPair> pairs, RecordFile& new_index,
                const std::optional<RecordLimit>& limit) {
  const std::size_t count = old_entries.size() / kDogIndexEntryBytes;
  const RecordCheck check(limit);
  NewIndexWriter out(old_index, new_index, check);
  std::size_t next = 0;  // the first old entry not yet passed
  for (const WorkingPair& pair : pairs) {
    const std::string_view name = pair.entry.Name.view();
    std::size_t at = InsertionPoint(old_entries, next, name);
    out.PutOld(next, at);
    out.PutNew(pair.entry);
    if (at < count && NameAt(old_entries, at) == name) {
      check(old_entries.subspan(at * kDogIndexEntryBytes, kDogIndexEntryBytes));
      ++at;
    }
    next = at;
  }
  out.PutOld(next, count);
  out.Finish();
}

}  // namespace

void EncodeDogIndexEntry(const DogIndexEntry& entry,
                         std::span<std::uint8_t, kDogIndexEntryBytes> image) {
  entry.Name.Encode(image.subspan<kIndexNameAt, DogName::kBytes>());
  PutI32LE(image.subspan<kIndexRecordNumberAt, 4>(), entry.RecordNumber);
}

DogIndexEntry DecodeDogIndexEntry(std::span<const std::uint8_t, kDogIndexEntryBytes> image) {
  DogIndexEntry entry;
  entry.Name.Decode(image.subspan<kIndexNameAt, DogName::kBytes>());
  entry.RecordNumber = GetI32LE(image.subspan<kIndexRecordNumberAt, 4>());
  return entry;
}

// char_traits<char> compares as unsigned char, and a prefix first.
int CompareDogNames(std::string_view a, std::string_view b) { return a.compare(b); }

std::optional<DogIndexEntry> FindDogIndexEntry(DataDirectory& files, std::string_view name) {
  return FindIn(MapIndex(files).entries, name);
}

std::optional<DogEntry> LoadDog(DataDirectory& files, std::string_view name) {
  const std::optional<DogIndexEntry> found = FindDogIndexEntry(files, name);
  if (!found) return std::nullopt;
  DogImage image;
  files.Kept(kDogInfoFileName, kDogEntryBytes).Read(found->RecordNumber, image);
  return DecodeDogEntry(image);
}

void SaveDogs(std::span<const DogEntry> dogs, DataDirectory& files) {
  assert(dogs.size() <= static_cast<std::size_t>(kDogSlots));
  std::array<WorkingPair, kDogSlots> all;
  const std::span<WorkingPair> pairs = std::span(all).first(dogs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {DogIndexEntry{DogName(dogs[i].Name.view()), 0}, dogs[i]};
  }
  SortWorkingList(pairs);

  const IndexNow index = MapIndex(files);
  RecordFile info = DogInfoFile(files);
  info.Open(RecordFile::Access::kReadWrite);
  const std::int64_t stored = info.Count();
  const Settled settled = SettleRecordNumbers(index.entries, pairs, stored, info.name());
  // A race of known dogs leaves the index as it is, unless the merge would drop bytes past its
  // last whole entry.
  if (settled.index_stays && !index.part_entry_after) {
    WriteRecords(info, pairs);
    info.Close();
    return;
  }
  std::optional<RecordLimit> limit;
  if (settled.appends) limit = {stored, info.name()};

  // The merge reads every old entry, so it is where a short DOGINFO.DAT shows; it runs before
  // the records are written. The new index takes the old one's name last, once it and every
  // record it names are on disk, so there is always exactly one DOGINDEX.DAT, naming only
  // records that are there.
  files::FileReplacement new_index(files, std::string(kDogIndexTempName),
                                      std::string(kDogIndexFileName), kDogIndexEntryBytes);
  try {
    RecordFile& old_index = KeptIndex(files);
    MergeIndex(index.entries, old_index, pairs, new_index.file(), limit);
    WriteRecords(info, pairs);
    new_index.PutInPlace(old_index);  // closes the mapping
  } catch (...) {
    if (!new_index.renamed()) ForgetAppendedRecords(info, stored);
    throw;
  }
  info.Close();
}
