// The race info screen: the race header in one row of eight boxes, checked before the user may
// go on. It sets TrackRecordValue and DogCount on the way.
#pragma once

#include <array>
#include <string_view>

class Label;
class Panel;

extern Panel* RaceTitle;
// Items 1..8 at [0..7], in the order of the boxes.
extern std::array<Label*, 8> RaceLabels;

// Builds RaceTitle, RaceLabels and the eight RaceFields with their blank captions.
void BuildRaceInfoForm();
void DestroyRaceTitle();
// Item by item, the label before its field.
void DestroyRaceInfoLabelsAndFields();

// Returns when the user has pressed F10 and every box passed its check.
void RaceInfoScreen();

// The rules of the race header that the past-performance lines obey too.
bool IsValidGrade(std::string_view grade);       // the whole text, exactly
bool IsRaceDistance(std::string_view distance);  // 800..3500 feet
bool IsKnownTrack(std::string_view code);
