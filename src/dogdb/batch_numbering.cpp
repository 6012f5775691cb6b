#include "dogdb/batch_numbering.h"

#include <array>
#include <cassert>
#include <optional>
#include <utility>

#include "dogdb/dog_database.h"
#include "files/runtime_error.h"
#include "race/slot_array.h"

namespace dogdb {

BatchNumbering::BatchNumbering(std::int64_t stored, std::size_t old_dupes, bool part_entry_after,
                               std::string info_name)
    : part_entry_after_(part_entry_after),
      info_name_(std::move(info_name)),
      end_(stored),
      dupes_(old_dupes) {}

void BatchNumbering::Number(PreparedRaces& block) {
  // Each race's names are fetched from the table while the race before is saved.
  std::size_t first = 0;
  for (const std::uint8_t count : block.counts()) {
    const std::size_t next_end = std::min(first + 2 * count, block.dogs());
    for (std::size_t next = first + count; next < next_end; ++next) {
      saved_.Prefetch(block.dog(next).name_hash);
    }
    NumberRace(block, first, count);
    first += count;
  }
}

// One race's save on its working list (prepared: sorted, the images made): the records, against
// the index as the race's save finds it, and the index's entries.
void BatchNumbering::NumberRace(PreparedRaces& races, std::size_t first, std::size_t count) {
  assert(count <= static_cast<std::size_t>(race::kDogSlots));
  const std::int64_t before = end_;
  for (std::size_t i = first; i < first + count; ++i) {
    const PreparedRaces::Dog& dog = races.dog(i);
    std::optional<std::int32_t> found = saved_.Find(dog.name.view(), dog.name_hash);
    if (!found) found = dog.old_record;
    if (found) {
      if (*found < 0 || *found >= before) {
        throw files::RuntimeError(files::kErrorDiskRead, info_name_);
      }
      races.record(i) = *found;
      ++known_;
    } else {
      races.record(i) = static_cast<std::int32_t>(end_++);
      ++fresh_;
    }
  }
  // A race of known dogs, each found under its own name, leaves the index as it is, unless
  // it still ends with bytes short of an entry, which a merge drops.
  bool stays = end_ == before && !(part_entry_after_ && !rewritten_);
  for (std::size_t i = first; i < first + count; ++i) {
    const PreparedRaces::Dog& dog = races.dog(i);
    stays = stays && dog.entry_name.view() == dog.name.view() && dog.entry_name.view() != kDupeName;
  }
  if (stays) return;
  rewritten_ = true;
  // The merge: a named entry replaces the old one of its name; the race's "dupe" entries,
  // last in both, replace the index's "dupe" entries one for one, and the rest follow.
  std::size_t dupe = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const PreparedRaces::Dog& dog = races.dog(i);
    const std::string_view entry_name = dog.entry_name.view();
    if (entry_name != kDupeName) {
      saved_.Set(entry_name,
                 entry_name == dog.name.view() ? dog.name_hash : DogNameTable::HashOf(entry_name),
                 races.record(i));
    } else if (dupe < dupes_.size()) {
      dupes_[dupe++] = {true, races.record(i)};
    } else {
      dupes_.push_back({true, races.record(i)});
      ++dupe;
    }
  }
}

std::vector<std::uint8_t> BatchNumbering::IndexEntries(unsigned threads) {
  std::vector<std::uint8_t> entries = saved_.SortedEntries(threads);
  std::array<std::uint8_t, kDogIndexEntryBytes> made;
  for (const DupeEntry& dupe : dupes_) {
    if (!dupe.made) break;  // the made ones come first
    EncodeDogIndexEntry(DogIndexEntry{Text<17>(kDupeName), dupe.record}, made);
    entries.insert(entries.end(), made.begin(), made.end());
  }
  return entries;
}

}  // namespace dogdb
