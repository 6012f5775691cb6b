// Predict's working tables: one record per dog slot (or per ranking place), numbered 1..9 like
// the slots of DogTable. Records above DogCount are neither filled nor read.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

#include "entry/race_data.h"

template <typename Record>
class SlotTable {
 public:
  Record& operator[](int slot) {
    assert(slot >= 1 && slot <= kDogSlots);
    return records_[static_cast<std::size_t>(slot - 1)];
  }
  const Record& operator[](int slot) const {
    assert(slot >= 1 && slot <= kDogSlots);
    return records_[static_cast<std::size_t>(slot - 1)];
  }

 private:
  std::array<Record, kDogSlots> records_{};
};
