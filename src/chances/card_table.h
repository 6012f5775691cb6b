// A card and its results read into the races a model is fitted on or judged against: every card
// race with a result, its dogs' features rated against the data directory's track records, and
// its first three.
#pragma once

#include <string>

#include "cards/card_text.h"
#include "cards/refusal_report.h"
#include "chances/race_table.h"
#include "files/file_system.h"

namespace chances {

struct CardTable {
  RaceTable races;          // the races with a result, in card order
  long without_result = 0;  // card races that have none, left out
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

}  // namespace chances
