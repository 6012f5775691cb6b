// The first stage of Predict: each dog's entered record turned into its seven category figures.
// Every past running time is scaled by today's track record over the record of the track and
// distance where it was run, so times from different tracks compare.
#pragma once

#include <cstdint>

#include "race/race.h"
#include "race/slot_array.h"
#include "tracks/track_records.h"

namespace handicap {

struct DogFigures {
  std::int16_t StartsCount = 0;  // 0 is replaced by 1
  std::int16_t WinsCount = 0;
  std::int16_t PlacesCount = 0;
  std::int16_t ShowsCount = 0;
  std::int16_t LinesUsed = 0;  // rows that took part; 0 is replaced by 1
  double SumAdjustedTime = 0;  // below 1.0 is replaced by 99.99
  std::int16_t SumOffCall = 0;
  std::int16_t SumFinishPosition = 0;
  std::int16_t SumFinishPoints = 0;
  double AvgTime = 0;       // "Avg"
  double BestTime = 99.99;  // "Best"; stays 99.99 without a rated row
  double ClassRating = 0;   // "Class"
  double PositionGain = 0;  // "LenGn"
  double WinPct = 0;        // "Win %"
  double PlacePct = 0;      // "Plc %"
  double ShowPct = 0;       // "Shw %"
};

using DogFigureTable = race::SlotArray<DogFigures>;

// "Avg" and "Best" of a dog with no rated row: far behind any dog that has one.
inline constexpr double kNoTime = 99.99;

struct CategoryFigures {
  DogFigureTable Dogs;            // slots 1..DogCount
  std::int16_t LinesRated = 0;    // the dated rows that took part, over every dog
};

// Figures of the race's slots 1..DogCount against its TrackRecordValue. Reads the track
// records once per dated row.
CategoryFigures ComputeCategoryFigures(const race::Race& race, const tracks::TrackRecords& tracks);
// A row's running time scaled by today's record over the record where it was run; 0 when there
// is no record to scale by.
double AdjustedTime(const tracks::TrackRecords& tracks, double todays_record,
                    const race::PPLine& row);

}  // namespace handicap
