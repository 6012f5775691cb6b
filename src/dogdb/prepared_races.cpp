/*
 * Add appends one race to the block: its sorted dogs, their records and their images at matching
 * positions, and its dog count. Clear empties all four vectors together, so that the positions
 * keep matching.
 */
#include "dogdb/prepared_races.h"

#include <array>
#include <cassert>

#include "dogdb/dog_database.h"
#include "dogdb/dog_name_table.h"
#include "race/slot_array.h"

namespace dogdb {

void PreparedRaces::Add(std::span<const race::DogEntry> dogs, const OldRecordOf& old_record_of) {
  assert(dogs.size() <= static_cast<std::size_t>(race::kDogSlots));
  std::array<WorkingPair, race::kDogSlots> pairs;
  for (std::size_t i = 0; i < dogs.size(); ++i) {
    pairs[i] = {DogIndexEntry{Text<17>(dogs[i].Name.view()), 0}, dogs[i]};
  }
  const std::span<WorkingPair> race(pairs.data(), dogs.size());
  SortWorkingList(race);
  const std::size_t first = images_.size();
  images_.resize(first + race.size() * race::kDogEntryBytes);
  for (std::size_t i = 0; i < race.size(); ++i) {
    const std::string_view name = race[i].dog.Name.view();
    // The hash and the old record go by the dog's own name, as sorting may have renamed the entry
    // "dupe".
    dogs_.push_back({race[i].entry.Name, race[i].dog.Name, DogNameTable::HashOf(name),
                     old_record_of(name)});
    // Holds the position until the dog's record is worked out.
    records_.push_back(0);
    race::EncodeDogEntry(
        race[i].dog, std::span<std::uint8_t, race::kDogEntryBytes>(
                         images_.data() + first + i * race::kDogEntryBytes, race::kDogEntryBytes));
  }
  counts_.push_back(static_cast<std::uint8_t>(race.size()));
}

void PreparedRaces::Clear() {
  dogs_.clear();
  records_.clear();
  images_.clear();
  counts_.clear();
}

}  // namespace dogdb
