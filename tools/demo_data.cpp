// demodata DIR: lays out a data directory like mkdata, then adds sample track records for three
// tracks and eight sample dogs with their past performances, written through the program's own
// save, so a new user can recall dogs by name and predict at once.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data_layout/data_layout.h"
#include "dogdb/dog_database.h"
#include "platform/console.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "race/race.h"
#include "race/schema.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

using namespace dogdb;

namespace {

// The two arrays run in parallel: records[k] is the record for distances[k]. A track with fewer
// than three distances fills the spare slots with an empty distance and the record 00.00.
struct SampleTrack {
  const char* code;
  const char* distances[3];
  const char* records[3];
};

// Every track named in a sample dog's lines has its row here, so a new track code in kDogs needs a
// row as well. The 990 distance has a leading blank to bring it to four characters, the width of
// the others.
constexpr SampleTrack kTracks[] = {
    {"SO", {"1650", "1980", "2310"}, {"29.85", "36.70", "43.20"}},
    {"RA", {"1650", "1980", ""}, {"30.10", "37.02", "00.00"}},
    {"PB", {"1650", " 990", ""}, {"29.97", "17.80", "00.00"}},
};

// One past race, its texts in the order of a past-performance line: date, time code, track,
// distance, winner's time, weight, post, the calls with lengths, finish with lengths, the dog's
// time, odds, grade, comment, track position.
using SampleLine = std::array<std::string_view, race::kPPLineSchema.size()>;

// Plain texts, with nothing parsed here: Fill pairs them with the schema's columns by position
// alone, so a text out of order lands in the wrong field without any message.
struct SampleDog {
  // Name, kennel, starts, wins, places, shows, sex, whelp, sire and dam: the dog form's columns.
  std::array<std::string_view, race::kDogFormColumns> identity;
  // Room for four lines, which RAPID ROBIN fills; the samples list them newest first.
  SampleLine lines[4];
  // Kept by hand in step with the rows given above it. It must not exceed 4, since the save loop
  // indexes lines up to this count.
  int line_count;
};

// Within a line the figures have to agree. Where the finish is 1 the winner's time and the dog's
// time are the same, as in 30.22 and 30.22 in BLUE RIVER RUN's first line; its second line, beaten
// 01.0 in a race won in 30.05, has the later time 30.12.
constexpr SampleDog kDogs[] = {
    {{"BLUE RIVER RUN", "12", "18", "6", "4", "3", "M", "03/23", "RIVER KING", "BLUE BELLE"},
     {{"12/15/26", "E", "SO", "1650", "30.22", "72.0", "3", "2", "1", "2", "1", "3", "1", "04.0", "30.22", "02.40", "A", "LED ALL WAY", "I"},
      {"12/08/26", "E", "SO", "1650", "30.05", "71.5", "5", "4", "3", "3", "2", "1", "2", "01.0", "30.12", "03.10", "A", "GAINED LATE", "M"},
      {"12/01/26", "A", "RA", "1980", "37.40", "72.0", "1", "1", "1", "1", "1", "2", "1", "02.5", "37.40", "01.80", "B", "EASY WINNER", "I"}},
     3},
    {{"KELSO FLASH", "07", "22", "4", "6", "5", "M", "01/23", "FLASH POINT", "KELSO ROSE"},
     {{"12/16/26", "E", "SO", "1650", "30.30", "75.0", "6", "5", "4", "4", "3", "2", "2", "00.5", "30.34", "04.20", "A", "CLOSED WELL", "O"},
      {"12/09/26", "E", "RA", "1650", "30.41", "75.5", "2", "3", "3", "2", "3", "3", "3", "02.0", "30.55", "05.00", "A", "EVEN EFFORT", "M"},
      {"12/02/26", "E", "SO", "1980", "37.10", "75.0", "4", "6", "5", "5", "4", "4", "4", "04.0", "37.66", "06.50", "AA", "OUTCLASSED", "O"}},
     3},
    {{"MISTY DAWN", "03", "9", "2", "2", "1", "F", "06/24", "DAWN PATROL", "MISTY MOON"},
     {{"12/14/26", "A", "PB", "1650", "30.40", "61.0", "8", "7", "6", "6", "5", "5", "5", "05.5", "31.17", "09.30", "B", "BUMPED 1ST", "O"},
      {"12/07/26", "A", "PB", "1650", "30.28", "61.5", "2", "1", "2", "1", "2", "1", "1", "01.5", "30.28", "03.60", "C", "UP IN TIME", "I"}},
     2},
    {{"RAPID ROBIN", "15", "30", "8", "7", "6", "M", "11/22", "ROBIN HOOD", "RAPID RITA"},
     {{"12/15/26", "E", "RA", "1650", "30.18", "70.0", "1", "1", "1", "3", "1", "4", "1", "05.0", "30.18", "01.20", "SA", "WIRE TO WIRE", "I"},
      {"12/08/26", "E", "RA", "1650", "30.25", "70.5", "4", "2", "2", "1", "2", "1", "2", "00.5", "30.29", "01.90", "SA", "JUST MISSED", "I"},
      {"12/01/26", "E", "SO", "1650", "29.98", "70.0", "3", "3", "2", "2", "1", "1", "1", "01.0", "29.98", "02.10", "AA", "DREW CLEAR", "M"},
      {"11/24/26", "E", "SO", "1980", "36.95", "70.5", "7", "6", "4", "3", "3", "2", "3", "02.0", "37.09", "04.40", "AA", "WIDE TURNS", "O"}},
     4},
    {{"SILVER SABLE", "09", "4", "0", "1", "1", "F", "08/24", "SABLE STAR", "SILVER SAND"},
     {{"12/16/26", "S", "SO", "1650", "30.60", "58.0", "5", "4", "4", "4", "3", "3", "2", "02.0", "30.74", "06.00", "M", "SCHOOLING", "M"}},
     1},
    {{"TIGER TALE", "21", "25", "5", "5", "7", "M", "05/22", "TIGER LILY", "TALL TALE"},
     {{"12/13/26", "E", "SO", "1650", "30.15", "77.0", "2", "3", "3", "2", "3", "2", "3", "02.5", "30.33", "03.90", "A", "STEADY", "M"},
      {"12/06/26", "E", "PB", "1650", "30.02", "77.5", "6", "6", "5", "5", "4", "3", "4", "03.0", "30.23", "05.20", "A", "TROUBLED", "O"},
      {"11/29/26", "E", "SO", "2310", "43.60", "77.0", "3", "2", "2", "1", "2", "1", "2", "00.5", "43.64", "04.10", "B", "STAYED ON", "M"}},
     3},
    {{"WINDY WILLOW", "05", "16", "3", "2", "4", "F", "02/23", "WILLOW WIND", "WINDY HILL"},
     {{"12/14/26", "A", "SO", "1650", "30.35", "63.0", "7", "8", "7", "7", "6", "6", "6", "06.0", "31.19", "12.50", "A", "NO FACTOR", "O"},
      {"12/07/26", "A", "RA", "1650", "30.48", "63.5", "1", "2", "2", "2", "2", "2", "3", "01.5", "30.59", "04.80", "B", "FADED LATE", "I"}},
     2},
    {{"ZIPPY ZENA", "18", "12", "4", "3", "1", "F", "09/23", "ZIPPER", "ZENA QUEEN"},
     {{"12/15/26", "E", "PB", "1650", "29.99", "60.0", "4", "3", "2", "1", "1", "1", "1", "01.5", "29.99", "02.70", "A", "GAME WINNER", "I"},
      {"12/08/26", "E", "PB", "990", "17.95", "60.0", "2", "1", "1", "2", "1", "2", "1", "02.0", "17.95", "01.60", "B", "SPRINTED", "I"},
      {"12/01/26", "E", "SO", "1650", "30.12", "60.5", "8", "5", "4", "4", "3", "2", "2", "00.5", "30.16", "05.40", "B", "FINISHED ON", "O"}},
     3},
};

// Builds one complete table per track, spare entries included, and hands it over in a single
// Write.
void WriteSampleTracks(files::DataDirectory& files) {
  const tracks::TrackRecords tracks(files);
  for (const SampleTrack& track : kTracks) {
    std::array<Text<4>, tracks::kTrackRecordEntries> distances;
    std::array<Text<5>, tracks::kTrackRecordEntries> records;
    for (int k = 0; k < tracks::kTrackRecordEntries; ++k) {
      // The test on k also keeps the index inside the three-element sample arrays. For RA, slot 2
      // comes from the sample as an empty text, and slots from 3 on get four blanks.
      distances[static_cast<std::size_t>(k)] = k < 3 ? track.distances[k] : "    ";
      records[static_cast<std::size_t>(k)] = k < 3 ? track.records[k] : "00.00";
    }
    // The record is filed under the number looked up from the code, so the order of kTracks does
    // not decide where a track goes.
    tracks.Write(tracks::LookupTrackNumber(track.code), distances, records);
  }
}

// The texts in schema order over a blank record; a sample gives the first columns.
template <typename Record, std::size_t N, std::size_t M>
void Fill(Record& record, const std::array<race::Column<Record>, N>& schema,
          const std::array<std::string_view, M>& texts) {
  // Stops the build if a sample has more texts than the schema has columns, which would otherwise
  // index past the schema's end.
  static_assert(M <= N);
  // Each column's own setter stores its text. Columns from M onward are not touched and keep what
  // the blank record held.
  for (std::size_t c = 0; c < M; ++c) schema[c].set(record, texts[c]);
}

// Collects all the dogs in memory first and saves them with one call, after the last is complete.
void SaveSampleDogs(files::DataDirectory& files) {
  std::vector<race::DogEntry> dogs;
  for (const SampleDog& sample : kDogs) {
    // The reference is good only until the next emplace_back, which may move the vector's
    // elements; it is used only within this pass.
    race::DogEntry& dog = dogs.emplace_back(race::BlankDogEntry());
    Fill(dog, race::kDogIdentitySchema, sample.identity);
    // The new dog is already counted in the size, so posts run from 1 for the first sample to 8
    // for the last.
    dog.Post = std::to_string(dogs.size());
    for (int k = 0; k < sample.line_count; ++k) {
      // Only the first line_count entries are filled: SILVER SABLE sets PP[0] and leaves the rest
      // as BlankDogEntry made them.
      Fill(dog.PP[static_cast<std::size_t>(k)], race::kPPLineSchema, sample.lines[k]);
    }
  }
  SaveDogs(dogs, files);
}

}  // namespace

// Exit status 2 means wrong usage and 1 a path already present or a failed layout; otherwise it is
// whatever RunProgram returns.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demodata DIRECTORY\n");
    return 2;
  }
  // This must come before the layout, which would itself create the path. A plain file or an empty
  // directory counts as present too.
  if (std::filesystem::exists(argv[1])) {
    std::fprintf(stderr, "demodata: %s is there already; it is left as it is\n", argv[1]);
    return 1;
  }
  // The samples go into the directory laid out here, so a failure ends the run before any are
  // written.
  if (!data_layout::LayOutDataDirectory(argv[1])) return 1;
  platform::HeadlessBackend backend;
  // Each object from here to machine is built on earlier ones, so the declaration order matters;
  // destruction runs in reverse, and none outlives what it was built on.
  platform::Console console(backend);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, argv[1]);
  platform::Platform machine{console, files};
  // The writing runs inside RunProgram, with files captured by reference, and the lambda gives 0
  // once both steps have returned.
  return platform::RunProgram(machine, [&files] {
    WriteSampleTracks(files);
    SaveSampleDogs(files);
    return 0;
  });
}
