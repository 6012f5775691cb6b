// Races made ready for their saves on whichever thread read them, so that the thread working
// out the saves in order only looks names up and numbers records: each race's working list
// sorted as a save sorts it, and each dog's record image already made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "race/dog_entry_image.h"
#include "race/records.h"

namespace dogdb {

class PreparedRaces {
 public:
  // A dog in its race's working-list order: its index entry's name there (a "dupe" when a dog
  // of the same name sorted after it), its own, the name's place in the saves' name table, and
  // the record the index held for it before the batch.
  struct Dog {
    Text<17> entry_name;
    Text<17> name;
    std::size_t name_hash = 0;
    std::optional<std::int32_t> old_record;
  };
  // What the index held for a name before the batch; called on the preparing thread.
  using OldRecordOf = std::function<std::optional<std::int32_t>(std::string_view name)>;
  using Image = std::span<const std::uint8_t, race::kDogEntryBytes>;

  // One race's dogs, slots 1..DogCount in order, as SaveDogs takes them.
  void Add(std::span<const race::DogEntry> dogs, const OldRecordOf& old_record_of);
  // Empty again, its memory kept.
  void Clear();

  std::size_t races() const { return counts_.size(); }
  std::size_t dogs() const { return dogs_.size(); }
  // The races' dog counts, in order; their dogs follow one another.
  std::span<const std::uint8_t> counts() const { return counts_; }
  const Dog& dog(std::size_t at) const { return dogs_[at]; }
  // The record the dog is saved to, once its race's save is worked out.
  std::int32_t& record(std::size_t at) { return records_[at]; }
  std::int32_t record(std::size_t at) const { return records_[at]; }
  Image image(std::size_t at) const {
    return Image(images_.data() + at * race::kDogEntryBytes, race::kDogEntryBytes);
  }

 private:
  std::vector<Dog> dogs_;
  std::vector<std::int32_t> records_;
  std::vector<std::uint8_t> images_;  // kDogEntryBytes a dog, in the same order
  std::vector<std::uint8_t> counts_;
};

}  // namespace dogdb
