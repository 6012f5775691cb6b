// The race info screen: the race header in one row of eight boxes, checked before the user may
// go on. It settles the race's TrackRecordValue and DogCount on the way.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "entry/form_tables.h"
#include "fields/objects.h"
#include "race/entry_checks.h"
#include "race/grades.h"

extern std::unique_ptr<Panel> RaceTitle;
// Items 1..8 at [0..7], in the order of the boxes.
extern std::array<std::unique_ptr<Label>, kRaceFormItems> RaceLabels;

// Builds RaceTitle, RaceLabels and the eight RaceFields with their blank captions.
void BuildRaceInfoForm();

// Returns when the user has pressed F10 and every box passed its check.
void RaceInfoScreen();

// The race header's rules that need the track list; the others are the race's own.
bool IsKnownTrack(std::string_view code);
