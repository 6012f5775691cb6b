// The copying between the entry forms and the race in memory, and the blanking of both. The
// race info and dog forms keep their captions between visits, so they are only ever stored; the
// past-performance form serves every dog in turn and is loaded from and stored back into the
// slot of CurrentDog. Nothing here draws: the screens draw the boxes when they next show them.
#pragma once

#include <cstdint>

#include "race/records.h"

// RaceFields -> the race header.
void StoreRaceInfoForm();
// DogFields rows 1..DogCount -> the identity of slots 1..DogCount, and each slot's Post := its
// slot number. The slots' past-performance rows stay as they are.
void StoreDogForm();
// The six rows of slot CurrentDog -> PPFields, and back.
void LoadPPForm();
void StorePPForm();

// Whether the race info form's boxes hold exactly the header's texts, as they do once stored.
bool RaceInfoFormShows(const race::RaceHeader& header);

// The identity of slot `slot` -> DogFields row `slot`.
void ShowDogIdentity(std::int16_t slot);

// Blank values into the forms: every box of all nine dog rows, whatever DogCount is.
void ClearRaceInfoForm();
void ClearDogForm();
void ClearPPForm();
// ClearRaceInfoForm, ClearDogForm, ClearPPForm.
void ClearEntryForms();

// Blank values into the race data: the header, and all nine slots whatever DogCount is.
void ClearRaceInfo();
void ClearDogTable();
// ClearRaceInfo, ClearDogTable.
void ClearRaceData();
