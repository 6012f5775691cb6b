// Reads a card file into races as the entry screens would leave them in memory had the user
// typed them: every value typed into its box, and every check the race info, dog and
// past-performance screens make. A race goes on only when all of it passed; every refusal goes
// into the report, and a card is good only when the report stays empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_text.h"
#include "cards/csv_reader.h"
#include "cards/refusal_report.h"
#include "files/file_system.h"
#include "race/race.h"

namespace cards {

struct CardRace {
  std::string name;  // the `race` value; in a card of dogs, the dog's name as written
  long row = 0;      // its first row
  // Header, dogs 1..DogCount and the working values of the race info screen. Each dog's Post
  // is its post in the race, which may leave a number out; the slots are only its order.
  race::Race race;
  bool race_columns = true;  // false: a dog of a card of dogs, alone, with no race header
  // Today's odds to 1 of each slot's dog in hundredths (350 is 3.50); 0 where not known.
  race::SlotArray<std::int32_t> odds{};
};

// A dog's post in a race of the card as a number, 1 to 9 (0 for a blank one).
inline int PostNumber(const Text<1>& post) { return post.empty() ? 0 : post[0] - '0'; }
// The posts of the race's dogs 1..DogCount, rising.
inline std::vector<int> PostsOf(const race::Race& race) {
  std::vector<int> posts;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    posts.push_back(PostNumber(race.Dogs[slot].Post));
  }
  return posts;
}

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

// How the reading of a card is shared out. Whatever the threads, the races, their texts and the
// refusals come out exactly as one thread reading the card row by row gives them.
struct CardReading {
  // 1: everything on the calling thread. Otherwise that many threads read and scan the file's
  // parts and type, check and rate whole races in batches of about `batch_bytes`, while the
  // calling thread joins the parts and takes the results in order.
  unsigned threads = CardThreads();
  // The file is cut into parts of about `chunk_bytes`, each read and scanned on its own.
  std::size_t chunk_bytes = 256 * 1024;
  std::size_t batch_bytes = 256 * 1024;
  // The card file is read through it; none: the system's own.
  files::FileSystem* file_system = nullptr;

  // The threads a command may start (base::ThreadBudget).
  static unsigned CardThreads();
};

// Work on the races that passed, on the threads that typed them, a batch of races at a time:
// each batch the reading hands out has one, and it serves later batches once its own is done.
class BatchWork {
 public:
  virtual ~BatchWork() = default;
  // On a reading thread: a race of the batch that passed, in card order. Not called once a
  // refusal is known, as a refused card's work is not used.
  virtual void Race(const CardRace& race) = 0;
  // On the calling thread, the batches in card order: what the batch's races made goes on.
  virtual void Deliver() = 0;
};

struct CardWork {
  // On the calling thread, in card order: each race that passed (a copy of it).
  CardRaceSink sink;
  // Makes the work of one batch.
  std::function<std::unique_ptr<BatchWork>()> batch_work;
  // On the calling thread once every race is delivered, before the reading's own memory is
  // given back: what comes after the races can start meanwhile.
  std::function<void()> done;
};

// Lines are counted at their LF, so in a card whose lines end in CR alone every row would be
// said to be on line 1: such a card is refused at its first line, saying why. True (and the
// refusal made) when the first line of `bytes` ends in a CR that no LF follows.
bool RefuseLinesEndingInCrAlone(std::string_view bytes, RefusalReport& report);

// The card at `path` ("-": standard input), read a few parts at a time.
CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardWork& work, const CsvProgress& progress = {},
                     const CardReading& reading = {});
// A card held in memory.
CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardWork& work, const CardReading& reading = {});

// The card at `path` ("-": standard input).
CardSummary ReadCard(const std::string& path, RefusalReport& report, Cp437Of cp437_of,
                     const CardRaceSink& sink, const CsvProgress& progress = {});
// A card held in memory.
CardSummary ReadCardText(std::string_view text, RefusalReport& report, Cp437Of cp437_of,
                         const CardRaceSink& sink, const CardReading& reading = {});

}  // namespace cards
