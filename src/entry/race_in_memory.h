// The race in memory for the whole run, the one the entry screens fill and the menu predicts and
// saves, and the operations on it that the screens and the menu share.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "race/race.h"

extern race::Race TheRace;

// Slots 1..DogCount.
std::span<const race::DogEntry> DogsInUse(const race::Race& race);

// Enter or F3 in a name box: found, the whole slot becomes the stored dog and the ten boxes of
// the dog form's row `slot` take its identity, without being drawn. Not found: a beep and
// "Not found...", and nothing changes.
bool LoadDogByName(std::string_view name, std::int16_t slot);

// Writes slots 1..DogCount into the dog database; sets DataSaved before it touches a file.
void SaveRaceDogs();
