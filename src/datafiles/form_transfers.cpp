/*
 * Copies race data between the globals and the boxes of the entry forms, in either direction, and
 * blanks each side. The transfers pair a ForEach walk over the texts with a visitor for the
 * matching form row, so the column order is kept in one place. Clearing a form loads blank records
 * into its captions and leaves the data alone; clearing the data does not touch the captions.
 */
#include "datafiles/form_transfers.h"

#include <cassert>
#include <string>

#include "datafiles/form_columns.h"
#include "entry/form_tables.h"
#include "entry/race_data.h"

// The loops use one bound for form rows and data slots alike; with unequal sizes they could index
// past one of them.
static_assert(kPPFormRows == kPPRows && kDogFormRows == kDogSlots);

namespace {

// The item before column 1 of a row.
constexpr int BeforeDogRow(int row) { return DogFieldItem(row, 0); }
constexpr int BeforePPRow(int row) { return PPFieldItem(row, 0); }

void AssertDogCount() { assert(DogCount >= 0 && DogCount <= kDogSlots); }

}  // namespace

void StoreRaceInfoForm() { ForEachRaceText(RaceInfo, TextsFromCaptions(RaceFields, 0)); }

void StoreDogForm() {
  AssertDogCount();
  for (int slot = 1; slot <= DogCount; ++slot) {
    DogEntry& dog = DogTable[slot];
    ForEachIdentityText(dog, TextsFromCaptions(DogFields, BeforeDogRow(slot)));
    // Post is not among the ten identity texts, so it is set here from the slot: slot 3 gets "3".
    dog.Post = std::to_string(slot);
  }
}

void LoadPPForm() {
  const DogEntry& dog = DogTable[CurrentDog];
  // Form rows count from 1, the PP array from 0.
  for (int row = 1; row <= kPPFormRows; ++row) {
    ForEachPPText(dog.PP[static_cast<std::size_t>(row - 1)],
                  CaptionsFromTexts(PPFields, BeforePPRow(row)));
  }
}

void StorePPForm() {
  DogEntry& dog = DogTable[CurrentDog];
  for (int row = 1; row <= kPPFormRows; ++row) {
    ForEachPPText(dog.PP[static_cast<std::size_t>(row - 1)],
                  TextsFromCaptions(PPFields, BeforePPRow(row)));
  }
}

void ClearRaceInfoForm() { ForEachRaceText(BlankRaceInfo(), CaptionsFromTexts(RaceFields, 0)); }

void ClearDogForm() {
  const DogEntry blank = BlankDogEntry();
  for (int row = 1; row <= kDogFormRows; ++row) {
    ForEachIdentityText(blank, CaptionsFromTexts(DogFields, BeforeDogRow(row)));
  }
}

void ClearPPForm() {
  const PPLine blank = BlankPPLine();
  for (int row = 1; row <= kPPFormRows; ++row) {
    ForEachPPText(blank, CaptionsFromTexts(PPFields, BeforePPRow(row)));
  }
}

void ClearEntryForms() {
  ClearRaceInfoForm();
  ClearDogForm();
  ClearPPForm();
}

void ClearRaceInfo() { RaceInfo = BlankRaceInfo(); }

void ClearDogTable() {
  for (int slot = 1; slot <= kDogSlots; ++slot) DogTable[slot] = BlankDogEntry();
}

void ClearRaceData() {
  ClearRaceInfo();
  ClearDogTable();
}
