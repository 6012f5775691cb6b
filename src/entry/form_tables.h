// The tables of the entry forms' Field objects, numbered from 1 row by row, so the screens and
// the transfers between the forms and the race reach a box one way. The form builders create
// the fields, which the tables own; the exit destroys them. Until then every item is null.
#pragma once

#include <memory>

#include "race/records.h"
#include "race/schema.h"
#include "race/slot_array.h"

#include "fields/objects.h"

template <std::size_t N>
using FormTable = race::SlotArray<std::unique_ptr<Field>, N>;

inline constexpr int kDogFormRows = race::kDogSlots;
inline constexpr int kPPFormRows = race::kPPRows;
inline constexpr int kRaceFormItems = static_cast<int>(race::kRaceHeaderSchema.size());

// The eight boxes of the race info form, in the order of the race header's texts.
extern FormTable<kRaceFormItems> RaceFields;
extern FormTable<kDogFormRows * race::kDogFormColumns> DogFields;
extern FormTable<kPPFormRows * race::kPPFormColumns> PPFields;

// The item of row `row`, column `column` (both from 1).
constexpr int DogFieldItem(int row, int column) {
  return (row - 1) * race::kDogFormColumns + column;
}
constexpr int PPFieldItem(int row, int column) { return (row - 1) * race::kPPFormColumns + column; }
