// A card and its results read into the races a model is fitted on or judged against: every card
// race with a result, its dogs' features rated against the data directory's track records, and
// its first three.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cards/card_reader.h"
#include "cards/card_text.h"
#include "cards/refusal_report.h"
#include "cards/results_reader.h"
#include "chances/race_table.h"
#include "files/file_system.h"
#include "handicap/final_scores.h"
#include "tracks/track_records.h"

namespace chances {

struct CardTable {
  RaceTable races;                  // the races with a result, in card order
  std::vector<RaceMarket> markets;  // one for each of them
  long without_result = 0;          // card races that have none, left out

  // A card race and its result, rated on the dogs that ran (`runners`, whose final scores the
  // rating gave), goes on.
  void Add(const cards::CardRace& card, const cards::RaceResult& result, const race::Race& runners,
           const tracks::TrackRecords& tracks, const handicap::DogScoreTable& scores);
  // Every race of `other` after these.
  void Append(const CardTable& other);
};

struct CardFiles {
  std::string card;     // "-": standard input
  std::string results;  // "-": standard input
  std::string dir;      // the data directory, for its track records
  cards::Cp437Of cp437_of = nullptr;
};

// Reads both files (the card on every core). Refusals go into the reports, which must stay empty
// for the table to be used; a card of dogs is refused, as it has no race. Throws
// files::RuntimeError when a file cannot be read.
CardTable ReadCardTable(const CardFiles& files, files::FileSystem& file_system,
                        cards::RefusalReport& card_report, cards::RefusalReport& results_report);

// The parts of a card race and its result that the chances need, for the dogs that ran
// (`runners`: the card's race without the dogs scratched after it was written).

// The first three as places in the field of runners; a dead heat in a place, or before it,
// leaves it and the places after it unknown, as the fit takes one dog a place.
Finish FinishOf(const cards::Finish& result, const race::Race& runners);
// Today's odds to 1 of each runner by the card; NaN where it gives none.
std::vector<double> OddsOf(const cards::CardRace& card, const race::Race& runners);
// The public's chance of each dog at those odds, 1 / (odds + 1); NaN where there are none.
std::vector<double> PublicChancesOf(std::span<const double> odds);
// What a unit to win on each runner returned: its win pay-off over the 2 of a ticket, 0 when it
// lost. Empty where the result gives no win pay-off.
std::vector<double> WinReturnsOf(const cards::RaceResult& result, const race::Race& runners);

}  // namespace chances
