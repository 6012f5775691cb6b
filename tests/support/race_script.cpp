/*
 * Builds a sample race in the forms a test needs: the keys that type it, the race value that
 * typing leaves in memory, and the bytes that printing and saving it give. SampleRace holds the
 * typed text; SampleRaceValue starts from it, and the key builders take a race of the same shape.
 * The printout and the dog index are built from constants and names of their own, so a change to
 * the sample has to be carried over to them by hand.
 */
#include "support/race_script.h"

#include <array>
#include <fstream>
#include <string_view>

#include "base/number_text.h"
#include "base/field_kinds.h"
#include "platform/key_decoder.h"
#include "race/dog_entry_image.h"
#include "race/schema.h"
#include "support/file_bytes.h"

namespace testing_support {

namespace {

namespace scan = platform::scan;

// A value and the number of characters after which its box ends the edit by itself.
struct Entry {
  // A reference, so the strings must outlive the TypeEntries call; the callers pass members of a
  // race that does.
  const std::string& value;
  std::size_t limit;
};

// Types each value; a value shorter than its box's limit is ended with Enter.
void TypeEntries(KeyScript& keys, std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) {
    keys.Type(entry.value);
    // "1650" fills a box of 4, which moves on by itself, while "5" in a box of 2 needs Enter. An
    // Enter after a full value would act on the next box instead. An empty value is Enter alone.
    if (entry.value.size() < entry.limit) keys.Enter();
  }
}

// A race at SO over 1650 feet; only the rated columns differ between the sample lines.
TypedLine Line(std::string date, std::string off, std::string finish, std::string art,
               std::string grade) {
  // The 19 values go in by position and are all strings, so two swapped ones would still compile;
  // keep the order of TypedLine's members.
  return TypedLine{std::move(date), "E",   "SO", "1650", "3030",        "720",  "4",
                   std::move(off),  "3",   "2",  "2",    "1",           std::move(finish),
                   "015",           std::move(art), "0350", std::move(grade), "GOOD TRIP", "I"};
}

}  // namespace

void WriteSampleTrackRecord(const std::filesystem::path& tkrec) {
  // The file is read before the stream below opens it, because opening for output empties it.
  std::string bytes = FileBytes(tkrec);
  std::string record(78, '\0');
  // A length byte of 12, then 12 characters; the other 65 bytes of the record stay zero.
  record[0] = 12;
  record.replace(1, 12, "1650   30.00");
  // Track 47 starts at byte 46 * 78 = 3588, and the file must reach at least that far, or replace
  // throws. Swapping 78 bytes for 78 leaves the records after it in place.
  bytes.replace((kSampleTrack - 1) * 78u, 78, record);
  std::ofstream(tkrec, std::ios::binary) << bytes;
}

std::string Template(const std::string& blank, const std::string& digits) {
  std::string shown = blank;
  std::size_t next = digits.size();
  // Fills the zeros from the right and steps over other characters: "3040" in "00.00" gives
  // "30.40", and "350" gives "03.50". Zeros left over stay, and digits beyond the last free zero
  // are dropped from the front.
  for (std::size_t i = shown.size(); i > 0 && next > 0; --i) {
    if (shown[i - 1] == '0') shown[i - 1] = digits[--next];
  }
  return shown;
}

TypedRace SampleRace() {
  // The last header value, "3", has to equal the number of dogs added below. The names are in
  // alphabetical order, so slot order and index order agree.
  TypedRace race{"122226", "E", "5", "SO", "1650", "3000", "A", "3", {}};
  race.dogs.push_back({"ALPHA ARROW", "12", "10", "4", "2", "1", "M", "0323", "SIRE ONE",
                       "DAM ONE",
                       {Line("121526", "3", "1", "3040", "A"), Line("120826", "4", "2", "3060", "A")}});
  race.dogs.push_back({"BRAVO BELLE", "07", "8", "1", "3", "2", "F", "0623", "SIRE TWO",
                       "DAM TWO",
                       {Line("121626", "1", "3", "3080", "A"), Line("120926", "2", "2", "3070", "B")}});
  race.dogs.push_back({"CHARLIE CHASE", "03", "3", "1", "1", "0", "M", "0124", "SIRE THREE",
                       "DAM THREE",
                       {Line("121426", "5", "4", "3100", "C"), Line("120726", "6", "1", "3090", "C")}});
  return race;
}

namespace {

// The typed values in schema order over a blank record, each as its box shows it.
template <typename Record, std::size_t N, std::size_t M>
void FillAsTyped(Record& record, const std::array<race::Column<Record>, N>& schema,
                 const std::array<const std::string*, M>& typed) {
  // Typed value c goes to schema column c, so M must not exceed N; columns from M on keep what the
  // blank record held.
  for (std::size_t c = 0; c < M; ++c) {
    const std::string_view blank = TemplateOf(schema[c].kind);
    // A kind with an empty template takes the text as typed; the others show it laid into their
    // template.
    schema[c].set(record, blank.empty() ? *typed[c] : Template(std::string(blank), *typed[c]));
  }
}

}  // namespace

race::Race SampleRaceValue() {
  const TypedRace typed = SampleRace();
  race::Race race;
  race.Header = race::BlankRaceInfo();
  FillAsTyped(race.Header, race::kRaceHeaderSchema,
              std::array{&typed.date, &typed.time_code, &typed.race_number, &typed.track,
                         &typed.distance, &typed.record, &typed.grade, &typed.dog_count});
  // Blanks the whole array first, so the slots above the three typed dogs stay blank.
  for (race::DogEntry& dog : race.Dogs) dog = race::BlankDogEntry();
  int slot = 0;
  for (const TypedDog& dog : typed.dogs) {
    // Dogs are numbered from 1, hence the increment before the access; the final slot then serves
    // as the dog count.
    race::DogEntry& entry = race.Dogs[++slot];
    FillAsTyped(entry, race::kDogIdentitySchema,
                std::array{&dog.name, &dog.kennel, &dog.starts, &dog.wins, &dog.places, &dog.shows,
                           &dog.sex, &dog.whelp, &dog.sire, &dog.dam});
    entry.Post = std::to_string(slot);
    for (std::size_t k = 0; k < dog.lines.size(); ++k) {
      const TypedLine& line = dog.lines[k];
      FillAsTyped(
          entry.PP[k], race::kPPLineSchema,
          std::array{&line.date, &line.time_code, &line.track, &line.distance, &line.winner_time,
                     &line.weight, &line.post, &line.off, &line.eighth, &line.eighth_lengths,
                     &line.stretch, &line.stretch_lengths, &line.finish, &line.finish_lengths,
                     &line.actual_time, &line.odds, &line.grade, &line.comment, &line.position});
    }
  }
  race.DogCount = static_cast<std::int16_t>(slot);
  // Read back from the header text, so the header must already be filled.
  race.TrackRecordValue = DecimalValue(race.Header.TrackRecord);
  race.CurrentDog = 1;
  return race;
}

std::string SamplePrintout() {
  // (Built by appending: g++ 12 warns falsely on long chains of string additions.)
  std::string printout = kSampleHeader;
  printout += "\r\n \r\n \r\n \r\n Post      Dog           Score\r\n \r\n \r\n";
  for (const SamplePlace& place : kSamplePlaces) {
    const std::string name = place.name;
    printout += " ";
    printout += place.post;
    printout += "   ";
    printout += name;
    // Pads the name to 20 columns so the scores line up: "ALPHA ARROW" has 11 characters and gets
    // 9 spaces. A name must not be longer than 20, since the subtraction is unsigned.
    printout.append(20 - name.size(), ' ');
    printout += place.score;
    printout += "\r\n";
  }
  printout += " \r\n \r\n \r\n";
  for (const char* pick : kSamplePicks) {
    printout += pick;
    printout += "\r\n";
  }
  printout += " \r\n \r\n";
  return printout;
}

std::string SampleDogInfo(const race::Race& race) {
  std::string bytes;
  for (int slot = 1; slot <= 3; ++slot) {
    // A fresh zeroed image for each dog, so nothing from the one before can carry over.
    std::array<std::uint8_t, race::kDogEntryBytes> image{};
    race::EncodeDogEntry(race.Dogs[slot], image);
    bytes.append(image.begin(), image.end());
  }
  return bytes;
}

std::string SampleDogIndex() {
  std::string bytes;
  char record = 0;
  for (const std::string name : {"ALPHA ARROW", "BRAVO BELLE", "CHARLIE CHASE"}) {
    // An entry is 22 bytes: the name's length, up to 17 characters of name, and the record number
    // from byte 18. The numbers 0, 1 and 2 fit its lowest byte, and the rest stays zero. Record n
    // is the image of slot n + 1 in SampleDogInfo.
    std::string entry(22, '\0');
    entry[0] = static_cast<char>(name.size());
    entry.replace(1, name.size(), name);
    entry[18] = record++;  // the record number, little-endian
    bytes += entry;
  }
  return bytes;
}

KeyScript RaceInfoKeys(const TypedRace& race) {
  KeyScript keys;
  // The limits count typed characters: the date is six digits, without the slashes its box shows.
  TypeEntries(keys, {{race.date, 6}, {race.time_code, 1}, {race.race_number, 2}, {race.track, 2},
                     {race.distance, 4}, {race.record, 4}, {race.grade, 2}, {race.dog_count, 2}});
  keys.Press(scan::kF10);
  return keys;
}

KeyScript NewDogKeys(const TypedRace& race) {
  KeyScript keys;
  // No key moves between dogs: ending the dam box has to leave the cursor at the next row's name.
  for (const TypedDog& dog : race.dogs) {
    // Enter in the name box asks the database: "Not found..." and on to K#.
    TypeEntries(keys, {{dog.name, 17}, {dog.kennel, 2}, {dog.starts, 2}, {dog.wins, 2},
                       {dog.places, 2}, {dog.shows, 2}, {dog.sex, 1}, {dog.whelp, 4},
                       {dog.sire, 17}, {dog.dam, 17}});
  }
  keys.Press(scan::kF10);
  return keys;
}

KeyScript RecallDogKeys(const TypedRace& race) {
  KeyScript keys;
  for (std::size_t i = 0; i < race.dogs.size(); ++i) {
    // A found dog fills its row and the cursor lands on ST; Down goes to the next row's ST
    // box, so go back to its name box with Left twice.
    keys.Type(race.dogs[i].name).Enter();
    if (i + 1 < race.dogs.size()) keys.Press(scan::kDown).Press(scan::kLeft).Press(scan::kLeft);
  }
  keys.Press(scan::kF10);
  return keys;
}

KeyScript PastPerformanceKeys(const TypedRace& race) {
  KeyScript keys;
  for (std::size_t i = 0; i < race.dogs.size(); ++i) {
    keys.Press(scan::kF9);  // along the lines
    for (const TypedLine& line : race.dogs[i].lines) {
      // The same 19 values in the same order as SampleRaceValue lists them; a new box has to go
      // into both.
      TypeEntries(keys, {{line.date, 6},           {line.time_code, 1},  {line.track, 2},
                         {line.distance, 4},       {line.winner_time, 4}, {line.weight, 3},
                         {line.post, 1},           {line.off, 1},        {line.eighth, 1},
                         {line.eighth_lengths, 2}, {line.stretch, 1},    {line.stretch_lengths, 2},
                         {line.finish, 1},         {line.finish_lengths, 3},
                         {line.actual_time, 4},    {line.odds, 4},       {line.grade, 2},
                         {line.comment, 12},       {line.position, 1}});
    }
    // Ctrl+F10 takes the place of PgDn on the last dog; a race without dogs yields no keys here.
    keys.Press(i + 1 < race.dogs.size() ? scan::kPgDn : scan::kCtrlF10);
  }
  return keys;
}

KeyScript EnterNewRaceKeys(const TypedRace& race) {
  KeyScript keys;
  keys.Enter();  // " Enter Data " is selected when the menu shows
  // The order follows the screens. NewDogKeys types each dog's details in full, so the names must
  // not be in the database yet.
  keys.Then(RaceInfoKeys(race)).Then(NewDogKeys(race)).Then(PastPerformanceKeys(race));
  keys.Enter();  // the summary waits for Enter
  return keys;
}

}  // namespace testing_support
