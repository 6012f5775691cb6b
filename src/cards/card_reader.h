// Reads a card file into races as the entry screens would leave them in memory had the user
// typed them: every value typed into its box, and every check the race info, dog and
// past-performance screens make. A race goes on only when all of it passed; every refusal goes
// into the report, and a card is good only when the report stays empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cards/card_text.h"
#include "cards/csv_reader.h"
#include "cards/refusal_report.h"
#include "race/race.h"

namespace cards {

struct CardRace {
  std::string name;  // the `race` value; in a card of dogs, the dog's name as written
  long row = 0;      // its first row
  Race race;         // header, dogs 1..DogCount and the working values of the race info screen
  bool race_columns = true;  // false: a dog of a card of dogs, alone, with no race header
};

// Called for each race of the card that passed every check, in card order; the race is valid
// during the call only.
using CardRaceSink = std::function<void(const CardRace&)>;

struct CardSummary {
  bool race_columns = false;  // false: a card of dogs, each dog stored on its own
  long races = 0;
  long dogs = 0;
};

class CardReader {
 public:
  CardReader(RefusalReport& report, Cp437Of cp437_of, CardRaceSink sink);
  ~CardReader();
  CardReader(const CardReader&) = delete;
  CardReader& operator=(const CardReader&) = delete;

  // The next record of the file; false when reading should stop (the header was refused).
  bool Record(const CsvRecord& record);
  // The end of the file, or the problem that ended it early.
  CardSummary Finish(const std::optional<CsvProblem>& problem);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The card at `path` ("-": standard input).
CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardRaceSink& sink, const CsvProgress& progress = {});
// A card held in memory.
CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardRaceSink& sink);

}  // namespace cards
