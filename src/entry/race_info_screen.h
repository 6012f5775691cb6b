// The race info screen: the race header in one row of eight boxes, checked before the user may
// go on. It settles the race's TrackRecordValue and DogCount on the way.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "entry/form_tables.h"
#include "fields/objects.h"
#include "race/grades.h"

extern std::unique_ptr<Panel> RaceTitle;
// Items 1..8 at [0..7], in the order of the boxes.
extern std::array<std::unique_ptr<Label>, kRaceFormItems> RaceLabels;

// Builds RaceTitle, RaceLabels and the eight RaceFields with their blank captions.
void BuildRaceInfoForm();

// Returns when the user has pressed F10 and every box passed its check.
void RaceInfoScreen();

// The rules of the race header that the past-performance lines obey too (and IsValidGrade).
bool IsRaceDistance(std::string_view distance);  // 800..3500 feet
bool IsKnownTrack(std::string_view code);

// The working values the race info screen settles, and their ranges.
double TrackRecordSeconds(std::string_view record);
bool IsRecordInRange(double seconds);  // 10.00 .. 75.00
std::int16_t DogCountOf(std::string_view count);
bool IsDogCountInRange(std::int16_t count);  // 2 .. 9
