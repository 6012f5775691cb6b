#include "dogdb/dog_database.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <string>
#include <utility>

#include "dogdb/save_plan.h"
#include "files/change_journal.h"
#include "files/little_endian.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"
#include "race/slot_array.h"

namespace dogdb {

namespace {

using files::DataDirectory;
using files::RecordFile;

using DogName = Text<17>;

constexpr std::size_t kIndexNameAt = 0;
constexpr std::size_t kIndexRecordNumberAt = 18;
static_assert(kIndexRecordNumberAt == kIndexNameAt + DogName::kBytes);
static_assert(kDogIndexEntryBytes == kIndexRecordNumberAt + sizeof(std::int32_t));

using DogImage = std::array<std::uint8_t, race::kDogEntryBytes>;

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

std::string_view NameAt(std::span<const std::uint8_t> entries, std::size_t entry) {
  return DogIndexEntryName(
      entries.subspan(entry * kDogIndexEntryBytes).first<kDogIndexEntryBytes>());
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

}  // namespace

void EncodeDogIndexEntry(const DogIndexEntry& entry,
                         std::span<std::uint8_t, kDogIndexEntryBytes> image) {
  entry.Name.Encode(image.subspan<kIndexNameAt, DogName::kBytes>());
  files::PutLE<std::int32_t>(image.subspan<kIndexRecordNumberAt, 4>(), entry.RecordNumber);
}

DogIndexEntry DecodeDogIndexEntry(std::span<const std::uint8_t, kDogIndexEntryBytes> image) {
  DogIndexEntry entry;
  entry.Name.Decode(image.subspan<kIndexNameAt, DogName::kBytes>());
  entry.RecordNumber = files::GetLE<std::int32_t>(image.subspan<kIndexRecordNumberAt, 4>());
  return entry;
}

// char_traits<char> compares as unsigned char, and a prefix first.
int CompareDogNames(std::string_view a, std::string_view b) { return a.compare(b); }

std::size_t FirstEntryNotBefore(std::span<const std::uint8_t> entries, std::size_t from,
                                std::string_view name) {
  const std::size_t count = entries.size() / kDogIndexEntryBytes;
  const auto before = [&](std::size_t at) { return CompareDogNames(NameAt(entries, at), name) < 0; };
  std::size_t low = from, high = from, step = 1;
  while (high < count && before(high)) {
    low = high + 1;
    high += step;
    step *= 2;
  }
  high = std::min(high, count);
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (before(mid)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

std::optional<DogIndexEntry> FindDogIndexEntry(DataDirectory& files, std::string_view name) {
  return FindIn(MapIndex(files).entries, name);
}

race::DogEntry ReadDogRecord(RecordFile& info, std::int32_t number) {
  DogImage image;
  info.Read(number, image);
  if (!race::DogEntryLengthsFit(image))
    throw files::RuntimeError(files::kErrorDiskRead, info.name());
  return race::DecodeDogEntry(image);
}

std::optional<race::DogEntry> LoadDog(DataDirectory& files, std::string_view name) {
  const std::optional<DogIndexEntry> found = FindDogIndexEntry(files, name);
  if (!found) return std::nullopt;
  return ReadDogRecord(files.Kept(kDogInfoFileName, race::kDogEntryBytes), found->RecordNumber);
}

files::Recovery RecoverDogFiles(DataDirectory& files) {
  constexpr std::string_view kLeftovers[] = {kDogIndexTempName};
  return files::RecoverChange(files, kLeftovers);
}

void SaveDogs(std::span<const race::DogEntry> dogs, DataDirectory& files,
              const AlsoAppended& also) {
  assert(dogs.size() <= static_cast<std::size_t>(race::kDogSlots));
  std::array<WorkingPair, race::kDogSlots> all;
  const std::span<WorkingPair> pairs = std::span(all).first(dogs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {DogIndexEntry{DogName(dogs[i].Name.view()), 0}, dogs[i]};
  }
  SortWorkingList(pairs);

  const IndexNow index = MapIndex(files);
  RecordFile info(files, std::string(kDogInfoFileName), race::kDogEntryBytes);
  info.Open(RecordFile::Access::kReadWrite);
  SavePlan plan;
  plan.stored_bytes = info.SizeInBytes();
  plan.stored = plan.stored_bytes / static_cast<std::int64_t>(race::kDogEntryBytes);
  const Settled settled = SettleRecordNumbers(index.entries, pairs, plan.stored, info.name());

  // Each record's final image: of two dogs saved to one record, the later in sorted order.
  std::array<std::int32_t, race::kDogSlots> overwritten{};
  std::array<DogImage, race::kDogSlots> overwritten_images;
  std::array<std::uint8_t, race::kDogSlots * race::kDogEntryBytes> appended_images;
  std::array<std::uint8_t, race::kDogSlots * kDogIndexEntryBytes> entries;
  std::size_t known = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::int32_t record = pairs[i].entry.RecordNumber;
    EncodeDogIndexEntry(pairs[i].entry, std::span(entries).subspan(i * kDogIndexEntryBytes)
                                            .first<kDogIndexEntryBytes>());
    if (record >= plan.stored) {
      race::EncodeDogEntry(pairs[i].dog, std::span(appended_images)
                                             .subspan(static_cast<std::size_t>(plan.appended++) *
                                                      race::kDogEntryBytes)
                                             .first<race::kDogEntryBytes>());
      continue;
    }
    std::size_t place = 0;
    while (place < known && overwritten[place] != record) ++place;
    if (place == known) overwritten[known++] = record;
    race::EncodeDogEntry(pairs[i].dog, overwritten_images[place]);
  }
  // Ascending, the images with them.
  for (std::size_t i = 1; i < known; ++i) {
    for (std::size_t j = i; j > 0 && overwritten[j - 1] > overwritten[j]; --j) {
      std::swap(overwritten[j - 1], overwritten[j]);
      std::swap(overwritten_images[j - 1], overwritten_images[j]);
    }
  }
  plan.overwritten = std::span(overwritten).first(known);
  plan.overwritten_image = [&](std::size_t i) { return RecordImage(overwritten_images[i]); };
  plan.held_appends = [&](const SavePlan::WriteRun& write) {
    if (plan.appended > 0) {
      write(plan.stored,
            std::span(appended_images)
                .first(static_cast<std::size_t>(plan.appended) * race::kDogEntryBytes));
    }
  };
  // A race of known dogs leaves the index as it is, unless the merge would drop bytes past its
  // last whole entry.
  plan.index_changes = !(settled.index_stays && !index.part_entry_after);
  plan.entries = std::span(entries).first(pairs.size() * kDogIndexEntryBytes);

  files::ChangeJournal journal(files);
  CommitSave(files, info, KeptIndex(files), index.entries, plan, journal, also);
  info.Close();
}

}  // namespace dogdb
