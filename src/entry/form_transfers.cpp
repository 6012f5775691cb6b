/*
 * Copies text between the forms' boxes and TheRace by walking a record's schema, so that box k of
 * a row stands for the k-th column that has a box, whichever way the text goes. The public
 * functions choose the schema, record, table and row offset, and two templates do the copying.
 * Clearing a form is a load from a blank record. The boxes must be built before any transfer, and
 * DogCount or CurrentDog set before the functions that read them.
 */
#include "entry/form_transfers.h"

#include <cassert>
#include <string>

#include "entry/form_tables.h"
#include "entry/race_in_memory.h"
#include "fields/objects.h"
#include "race/schema.h"

namespace {

// A box of a form; the screens build every box at start-up, so a missing one is a program error.
template <std::size_t N>
Field& FormBox(FormTable<N>& table, int item) {
  Field* box = table[item].get();
  assert(box != nullptr);
  return *box;
}

// The schema rows that have a box, numbered from 1 as the form's columns.
template <typename Record, std::size_t N, typename Visit>
void ForEachBox(const std::array<race::Column<Record>, N>& schema, Visit visit) {
  // A column without a box uses up no number, which keeps the count in step with the items
  // BuildBoxes filled.
  int box = 0;
  for (const race::Column<Record>& column : schema) {
    if (column.OnForm()) visit(++box, column);
  }
}

// One row of a form whose column 1 is item `before_row` + 1: the boxes' captions from the
// record's texts, and the texts from the captions.
template <typename Record, std::size_t N, std::size_t M>
void CaptionsFromRecord(const std::array<race::Column<Record>, N>& schema, const Record& record,
                        FormTable<M>& table, int before_row) {
  ForEachBox(schema, [&](int box, const race::Column<Record>& column) {
    FormBox(table, before_row + box).SetCaption(column.get(record));
  });
}

template <typename Record, std::size_t N, std::size_t M>
void RecordFromCaptions(const std::array<race::Column<Record>, N>& schema, Record& record,
                        FormTable<M>& table, int before_row) {
  ForEachBox(schema, [&](int box, const race::Column<Record>& column) {
    column.set(record, FormBox(table, before_row + box).GetCaption().view());
  });
}

// The item before column 1 of a row.
constexpr int BeforeDogRow(int row) { return DogFieldItem(row, 0); }
constexpr int BeforePPRow(int row) { return PPFieldItem(row, 0); }

// The race info screen stores the count before testing its range, so a bad one can stand in
// TheRace while that screen still runs.
void AssertDogCount() { assert(TheRace.DogCount >= 0 && TheRace.DogCount <= race::kDogSlots); }

}  // namespace

void StoreRaceInfoForm() {
  RecordFromCaptions(race::kRaceHeaderSchema, TheRace.Header, RaceFields, 0);
}

void StoreDogForm() {
  AssertDogCount();
  for (int slot = 1; slot <= TheRace.DogCount; ++slot) {
    race::DogEntry& dog = TheRace.Dogs[slot];
    RecordFromCaptions(race::kDogIdentitySchema, dog, DogFields, BeforeDogRow(slot));
    // Slots end at 9, so the number is a single digit.
    dog.Post = std::to_string(slot);
  }
}

bool RaceInfoFormShows(const race::RaceHeader& header) {
  // ForEachBox cannot stop early, so the comparisons are gathered with &=, and one differing box
  // settles the answer as false.
  bool same = true;
  ForEachBox(race::kRaceHeaderSchema, [&](int box, const race::Column<race::RaceHeader>& column) {
    same &= FormBox(RaceFields, box).GetCaption() == column.get(header);
  });
  return same;
}

void ShowDogIdentity(std::int16_t slot) {
  CaptionsFromRecord(race::kDogIdentitySchema, TheRace.Dogs[slot], DogFields, BeforeDogRow(slot));
}

// Overwrites all six lines of boxes, so the previous dog's typing must be stored before CurrentDog
// changes and this runs.
void LoadPPForm() {
  const race::DogEntry& dog = TheRace.Dogs[TheRace.CurrentDog];
  for (int row = 1; row <= kPPFormRows; ++row) {
    CaptionsFromRecord(race::kPPLineSchema, dog.PP[static_cast<std::size_t>(row - 1)], PPFields,
                       BeforePPRow(row));
  }
}

// CurrentDog must still be the dog that was loaded, or the captions land in another dog's slot.
void StorePPForm() {
  race::DogEntry& dog = TheRace.Dogs[TheRace.CurrentDog];
  for (int row = 1; row <= kPPFormRows; ++row) {
    RecordFromCaptions(race::kPPLineSchema, dog.PP[static_cast<std::size_t>(row - 1)], PPFields,
                       BeforePPRow(row));
  }
}

void ClearRaceInfoForm() {
  CaptionsFromRecord(race::kRaceHeaderSchema, race::BlankRaceInfo(), RaceFields, 0);
}

void ClearDogForm() {
  const race::DogEntry blank = race::BlankDogEntry();
  for (int row = 1; row <= kDogFormRows; ++row) {
    CaptionsFromRecord(race::kDogIdentitySchema, blank, DogFields, BeforeDogRow(row));
  }
}

void ClearPPForm() {
  const race::PPLine blank = race::BlankPPLine();
  for (int row = 1; row <= kPPFormRows; ++row) {
    CaptionsFromRecord(race::kPPLineSchema, blank, PPFields, BeforePPRow(row));
  }
}

void ClearEntryForms() {
  ClearRaceInfoForm();
  ClearDogForm();
  ClearPPForm();
}

void ClearRaceInfo() { TheRace.Header = race::BlankRaceInfo(); }

void ClearDogTable() {
  for (race::DogEntry& dog : TheRace.Dogs) dog = race::BlankDogEntry();
}

// DogCount, CurrentDog and TrackRecordValue keep their values, and so do the forms' boxes, which
// ClearEntryForms blanks.
void ClearRaceData() {
  ClearRaceInfo();
  ClearDogTable();
}
