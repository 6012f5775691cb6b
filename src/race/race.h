// The race being handicapped: the race header, the nine dog slots and the working values the
// race info screen settles. The entry screens fill one, the dog database loads and saves its
// slots, and the rating reads it; nothing in it refers to a screen.
#pragma once

#include <cstdint>

#include "race/records.h"
#include "race/slot_array.h"

namespace race {

using DogSlots = SlotArray<DogEntry>;

struct Race {
  RaceHeader Header;
  // Slots 1..DogCount are in use.
  DogSlots Dogs;
  // Today's track record in seconds, as the race info screen accepted it.
  double TrackRecordValue = 0;
  std::int16_t DogCount = 0;
  // The slot whose past performances are on the past-performance form.
  std::int16_t CurrentDog = 0;
};

// The blank values the clearing stores: templates for the decimal and date kinds, spaces of the
// full capacity for every other text.
RaceHeader BlankRaceInfo();
PPLine BlankPPLine();
DogEntry BlankDogEntry();

}  // namespace race
