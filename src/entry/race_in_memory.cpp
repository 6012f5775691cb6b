/*
 * Owns the race and moves whole dog slots between it and the dog database, showing a loaded dog's
 * identity on the form.
 */
#include "entry/race_in_memory.h"

#include <cassert>
#include <optional>

#include "dogdb/dog_database.h"
#include "entry/form_transfers.h"
#include "entry/run_state.h"
#include "platform/platform.h"
#include "screen/beep_printer.h"
#include "screen/boxes.h"

race::Race TheRace;

std::span<const race::DogEntry> DogsInUse(const race::Race& race) {
  assert(race.DogCount >= 0 && race.DogCount <= race::kDogSlots);
  // The span points into the race and copies nothing, so it must not outlive it.
  return std::span(race.Dogs.begin(), static_cast<std::size_t>(race.DogCount));
}

bool LoadDogByName(std::string_view name, std::int16_t slot) {
  assert(slot >= 1 && slot <= race::kDogSlots);
  const std::optional<race::DogEntry> found = dogdb::LoadDog(platform::Current().files, name);
  if (!found) {
    Beep();
    NoticeBox("Not found...");
    return false;
  }
  // Fill the slot first: ShowDogIdentity takes its texts from there.
  TheRace.Dogs[slot] = *found;
  ShowDogIdentity(slot);
  return true;
}

void SaveRaceDogs() {
  TheRunFlags.DataSaved = true;
  dogdb::SaveDogs(DogsInUse(TheRace), platform::Current().files);
}
