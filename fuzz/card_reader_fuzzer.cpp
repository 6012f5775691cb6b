// Card bytes of any kind, read whole, in pieces of any size and shared out between threads in
// chunks of any size. However the bytes are cut the refusals and the races are the same. Every
// race that comes out is one the screens would have let through: two to nine dogs at rising posts
// from 1 to 9, every text within its box, the count and the record as the race info screen settles
// them. No refusal line shows a control character, and at most the shown ones and the line of
// the rest are written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_reader.h"
#include "cards/card_text.h"
#include "fuzz_support.h"
#include "base/cp437.h"
#include "race/entry_checks.h"
#include "race/schema.h"

namespace {

struct Read {
  std::string refusals;
  std::vector<std::string> races;  // each race's name and the images of its dogs
  cards::CardSummary summary;
};

template <typename Record, std::size_t N>
void CheckTexts(const std::array<race::Column<Record>, N>& schema, const Record& record) {
  for (const race::Column<Record>& column : schema)
    FUZZ_CHECK(column.get(record).size() <= column.capacity);
}

void CheckRace(const cards::CardRace& card, bool race_columns) {
  const race::Race& race = card.race;
  FUZZ_CHECK(race.DogCount >= 1 && race.DogCount <= race::kDogSlots);
  if (race_columns) {
    FUZZ_CHECK(race::IsDogCountInRange(race.DogCount));
    FUZZ_CHECK(race.Header.DogCountText.view() == std::to_string(race.DogCount));
    FUZZ_CHECK(race::IsRecordInRange(race.TrackRecordValue));
    FUZZ_CHECK(race::IsRaceDate(race.Header.Date) && race::IsTimeCode(race.Header.TimeCode));
  } else {
    FUZZ_CHECK(race.DogCount == 1);
  }
  CheckTexts(race::kRaceHeaderSchema, race.Header);
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    const race::DogEntry& dog = race.Dogs[slot];
    if (race_columns) {
      // Posts 1 to 9, rising.
      FUZZ_CHECK(dog.Post.size() == 1 && dog.Post[0] >= '1' && dog.Post[0] <= '9');
      if (slot > 1) FUZZ_CHECK(race.Dogs[slot - 1].Post.view() < dog.Post.view());
    }
    FUZZ_CHECK(race::HasDogName(dog.Name));
    FUZZ_CHECK(race::StartsCoverPlacings(dog.Starts, dog.Wins, dog.Places, dog.Shows));
    CheckTexts(race::kDogIdentitySchema, dog);
    for (const race::PPLine& line : dog.PP) CheckTexts(race::kPPLineSchema, line);
  }
}

std::string Describe(const cards::CardRace& card) {
  std::string text = card.name + '@' + std::to_string(card.row);
  for (int slot = 1; slot <= card.race.DogCount; ++slot) {
    text += '|';
    text += card.race.Dogs[slot].Name.view();
    for (const race::PPLine& line : card.race.Dogs[slot].PP) text += line.RaceDate.view();
  }
  return text;
}

Read ReadInPieces(std::string_view input, std::size_t piece) {
  Read read;
  cards::RefusalReport report("f");
  if (cards::RefuseLinesEndingInCrAlone(input, report)) {
    std::ostringstream out;
    report.Write(out);
    read.refusals = out.str();
    return read;
  }
  bool race_columns = false;
  cards::CardReader reader(report, UnicodeToCp437, [&](const cards::CardRace& card) {
    read.races.push_back(Describe(card));
    CheckRace(card, race_columns);
  });
  bool header = true;
  cards::CsvParser parser([&](const cards::CsvRecord& record) {
    const bool go_on = reader.Record(record);
    if (header) {
      // A card has race columns when its header names one; a refused header stops it.
      for (const std::string_view name : record.values) {
        for (std::string_view column : {"race", "date", "time_code", "race_number", "track_code",
                                        "distance", "track_record", "grade"}) {
          if (name.size() == column.size() &&
              std::equal(name.begin(), name.end(), column.begin(),
                         [](char a, char b) {
                           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) ==
                                  b;
                         })) {
            race_columns = true;
          }
        }
      }
      header = false;
    }
    return go_on;
  });
  for (std::size_t at = 0; at < input.size(); at += piece) {
    if (!parser.Feed(input.substr(at, piece))) break;
  }
  read.summary = reader.Finish(parser.Finish());
  FUZZ_CHECK(read.summary.race_columns == race_columns || !report.empty());
  std::ostringstream out;
  report.Write(out);
  read.refusals = out.str();
  return read;
}

// The reading shared out between threads, the file cut into chunks of `piece` bytes.
Read SharedOut(std::string_view input, std::size_t piece) {
  Read read;
  cards::RefusalReport report("f");
  read.summary = cards::ReadCardText(
      input, report, UnicodeToCp437,
      [&](const cards::CardRace& card) { read.races.push_back(Describe(card)); },
      cards::CardReading{3, piece, piece % 5 + 1});
  std::ostringstream out;
  report.Write(out);
  read.refusals = out.str();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::size_t piece = provider.ConsumeIntegralInRange<std::size_t>(1, 256);
  const std::string input = provider.ConsumeRemainingBytesAsString();

  const Read whole = ReadInPieces(input, input.size() + 1);
  const Read pieces = ReadInPieces(input, piece);
  FUZZ_CHECK(whole.refusals == pieces.refusals);
  FUZZ_CHECK(whole.races == pieces.races);
  FUZZ_CHECK(whole.summary.races == pieces.summary.races &&
             whole.summary.dogs == pieces.summary.dogs);
  const Read shared = SharedOut(input, piece);
  FUZZ_CHECK(whole.refusals == shared.refusals);
  FUZZ_CHECK(whole.races == shared.races);
  FUZZ_CHECK(whole.summary.races == shared.summary.races &&
             whole.summary.dogs == shared.summary.dogs &&
             whole.summary.race_columns == shared.summary.race_columns);

  std::size_t lines = 0;
  for (std::size_t at = 0; at < whole.refusals.size();) {
    const long c = cards::NextCharacter(whole.refusals, at);
    if (c == '\n') {
      ++lines;
      continue;
    }
    FUZZ_CHECK(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
  }
  FUZZ_CHECK(lines <= cards::RefusalReport::kShown + 1);
  return 0;
}
