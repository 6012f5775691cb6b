/*
 * Turns the texts of a race's entries into numbers, slot by slot: counts become percentages, and
 * the dated past rows are summed, then averaged. FiguresOf handles one dog in a single pass over
 * its rows, with AdjustedTime scaling each running time. ComputeCategoryFigures passes the same
 * LinesRated to each call, so it adds up over the race.
 */
#include "handicap/category_figures.h"

#include <string_view>

#include "base/number_text.h"
#include "base/field_kinds.h"
#include "handicap/grade_classes.h"
#include "tracks/track_codes.h"

namespace handicap {

namespace {

// Every count text is at most four characters, so it fits.
std::int16_t Count(std::string_view text) { return static_cast<std::int16_t>(IntegerValue(text)); }

// Needs starts other than 0. The product is taken in int, so 400 * 100 does not wrap at 16 bits; 3
// of 8 gives 37.5.
double Percent(std::int16_t count, std::int16_t starts) {
  return static_cast<double>(count * 100) / starts;
}

// Counts the dog's rated rows in `lines_rated`.
DogFigures FiguresOf(const race::Race& race, const tracks::TrackRecords& tracks,
                     const race::DogEntry& dog, std::int16_t& lines_rated) {
  DogFigures figures;
  figures.StartsCount = Count(dog.Starts);
  figures.WinsCount = Count(dog.Wins);
  figures.PlacesCount = Count(dog.Places);
  figures.ShowsCount = Count(dog.Shows);
  if (figures.StartsCount == 0) figures.StartsCount = 1;
  figures.WinPct = Percent(figures.WinsCount, figures.StartsCount);
  figures.PlacePct = Percent(figures.PlacesCount, figures.StartsCount);
  figures.ShowPct = Percent(figures.ShowsCount, figures.StartsCount);

  for (const race::PPLine& row : dog.PP) {
    // An undated row is skipped, not taken as the end: dated rows after it still count.
    if (row.RaceDate == kBlankDate) continue;
    const std::int16_t off = Count(row.OffCall);
    const std::int16_t finish = Count(row.FinishPosition);

    figures.SumOffCall = static_cast<std::int16_t>(figures.SumOffCall + off);
    figures.SumFinishPosition = static_cast<std::int16_t>(figures.SumFinishPosition + finish);
    const double adjusted = AdjustedTime(tracks, race.TrackRecordValue, row);
    figures.SumAdjustedTime += adjusted;
    if (adjusted < figures.BestTime) figures.BestTime = adjusted;
    const std::int16_t points = FinishPoints(race::GradeClass(row.Grade), finish);
    figures.SumFinishPoints = static_cast<std::int16_t>(figures.SumFinishPoints + points);
    ++figures.LinesUsed;
    ++lines_rated;
  }

  // Replaced only after the loop, so lines_rated keeps the true count. A dog with no dated row
  // gets 99.99 / 1 as its average, and 0 for class and gain.
  if (figures.LinesUsed == 0) figures.LinesUsed = 1;
  if (figures.SumAdjustedTime < 1.0) figures.SumAdjustedTime = kNoTime;
  const double lines = figures.LinesUsed;
  figures.AvgTime = figures.SumAdjustedTime / lines;
  figures.ClassRating = figures.SumFinishPoints / lines;
  // Positive when the dog finished nearer the front than it was at the off call: calls 5 and 3
  // with finishes 2 and 2 give 4 - 2 = 2.
  figures.PositionGain = figures.SumOffCall / lines - figures.SumFinishPosition / lines;
  return figures;
}

}  // namespace

// A record time of 0 (a 00.00 stored in TKREC.DAT, or a blank distance) would make the adjusted
// time infinite: the row is rated at the default pace instead, and adjusts to 0 when that is 0
// too.
double AdjustedTime(const tracks::TrackRecords& tracks, double todays_record,
                    const race::PPLine& row) {
  const std::int16_t distance = Count(row.Distance);
  double record = tracks.RecordTime(tracks::LookupTrackNumber(row.TrackCode), distance);
  if (record == 0) record = distance * tracks::DefaultRecordPace;
  if (record == 0) return 0;
  // A 30.60 run against a record of 30.00, with 31.00 as today's record, adjusts to 1.02 * 31.00 =
  // 31.62.
  return (DecimalValue(row.ActualTime) / record) * todays_record;
}

CategoryFigures ComputeCategoryFigures(const race::Race& race, const tracks::TrackRecords& tracks) {
  CategoryFigures figures;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    figures.Dogs[slot] = FiguresOf(race, tracks, race.Dogs[slot], figures.LinesRated);
  }
  return figures;
}

}  // namespace handicap
