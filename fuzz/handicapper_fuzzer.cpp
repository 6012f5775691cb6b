// A whole run of handicapper on the headless platform, over a data directory laid out as mkdata
// lays it out plus a few track records and dogs (so a run can recall dogs and rate them), with
// arbitrary bytes spliced into one of its files and an arbitrary key script (see
// program_run.h). Every run ends by the program's own exit or by its run-time error report,
// with the terminal given back, or else by running out of keys; and it never writes to the
// files handicapper only reads.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "data_layout/data_layout.h"
#include "dogdb/dog_database.h"
#include "entry/race_in_memory.h"
#include "fuzz_support.h"
#include "program_run.h"
#include "screen/console_calls.h"
#include "shell/init_all.h"
#include "shell/run_handicapper.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

// What handicapper reads but never writes.
constexpr const char* kReadOnlyFiles[] = {"MENUSCRN.DAT", "PPSCREEN.DAT", "TKREC.DAT"};

struct SampleTrack {
  const char* code;
  std::array<const char*, 2> distances, records;
};
constexpr SampleTrack kSampleTracks[] = {
    {"SO", {"1650", "2310"}, {"29.85", "43.20"}},
    {"RA", {"1650", " 990"}, {"30.10", "17.80"}},
};

// A dog and two past races; the fields of a line in PPLine order.
struct SampleDog {
  std::array<const char*, 10> identity;  // name .. dam
  std::array<std::array<const char*, 19>, 2> lines;
};
constexpr SampleDog kSampleDogs[] = {
    {{"BLUE RIVER", "12", "18", "6", "4", "3", "M", "03/23", "RIVER KING", "BLUE BELLE"},
     {{{"12/15/26", "E", "SO", "1650", "30.22", "72.0", "3", "2", "1", "2", "1", "3", "1", "04.0",
        "30.22", "02.40", "A", "LED ALL WAY", "I"},
       {"12/08/26", "E", "RA", "1650", "30.05", "71.5", "5", "4", "3", "3", "2", "1", "2", "01.0",
        "30.12", "03.10", "A", "GAINED LATE", "M"}}}},
    {{"KELSO FLASH", "07", "22", "4", "6", "5", "M", "01/23", "FLASH POINT", "KELSO ROSE"},
     {{{"12/16/26", "E", "SO", "1650", "30.30", "75.0", "6", "5", "4", "4", "3", "2", "2", "00.5",
        "30.34", "04.20", "A", "CLOSED WELL", "O"},
       {"12/09/26", "A", "RA", " 990", "17.95", "75.5", "2", "3", "3", "2", "3", "3", "3", "02.0",
        "18.10", "05.00", "B", "EVEN EFFORT", "M"}}}},
    {{"MISTY DAWN", "03", "9", "2", "2", "1", "F", "06/24", "DAWN PATROL", "MISTY MOON"},
     {{{"12/14/26", "A", "SO", "2310", "43.40", "61.0", "8", "7", "6", "6", "5", "5", "5", "05.5",
        "44.17", "09.30", "B", "BUMPED 1ST", "O"},
       {"12/07/26", "A", "SO", "1650", "30.28", "61.5", "2", "1", "2", "1", "2", "1", "1", "01.5",
        "30.28", "03.60", "C", "UP IN TIME", "I"}}}},
};

race::DogEntry SampleDogEntry(const SampleDog& sample, int slot) {
  race::DogEntry dog = race::BlankDogEntry();
  const auto& id = sample.identity;
  dog.Name = id[0], dog.Kennel = id[1], dog.Starts = id[2], dog.Wins = id[3], dog.Places = id[4];
  dog.Shows = id[5], dog.Sex = id[6], dog.Whelp = id[7], dog.Sire = id[8], dog.Dam = id[9];
  dog.Post = std::string(1, static_cast<char>('0' + slot));
  for (std::size_t k = 0; k < sample.lines.size(); ++k) {
    const auto& f = sample.lines[k];
    race::PPLine& line = dog.PP[k];
    line.RaceDate = f[0], line.TimeCode = f[1], line.TrackCode = f[2], line.Distance = f[3];
    line.WinnerTime = f[4], line.Weight = f[5], line.PostPosition = f[6], line.OffCall = f[7];
    line.EighthCall = f[8], line.EighthLengths = f[9], line.StretchCall = f[10];
    line.StretchLengths = f[11], line.FinishPosition = f[12], line.FinishLengths = f[13];
    line.ActualTime = f[14], line.Odds = f[15], line.Grade = f[16], line.Comment = f[17];
    line.TrackPosition = f[18];
  }
  return dog;
}

// The race in memory as a fresh start has it, so each run depends on its input alone.
void ClearRace() {
  TheRace.Header = race::RaceHeader{};
  TheRace.Dogs = race::DogSlots{};
  TheRace.TrackRecordValue = 0;
  TheRace.DogCount = 0;
  TheRace.CurrentDog = 0;
}

// The files every run starts from, made once through the programs' own writers.
fuzzing::Files SampleFiles(const fuzzing::ScratchDirectory& scratch) {
  const std::filesystem::path layout = scratch.path() / "layout";
  if (!data_layout::LayOutDataDirectory(layout.string())) fuzzing::Fail("mkdata", __FILE__, __LINE__);
  {
    fuzzing::HeadlessMachine machine(layout.string());
    StartToolkit();
    for (const SampleTrack& track : kSampleTracks) {
      std::array<Text<4>, tracks::kTrackRecordEntries> distances{};
      std::array<Text<5>, tracks::kTrackRecordEntries> records{};
      std::copy(track.distances.begin(), track.distances.end(), distances.begin());
      std::copy(track.records.begin(), track.records.end(), records.begin());
      tracks::TrackRecords(machine.files)
          .Write(tracks::LookupTrackNumber(track.code), distances, records);
    }
    int slot = 0;
    for (const SampleDog& sample : kSampleDogs) {
      ++slot;
      TheRace.Dogs[slot] = SampleDogEntry(sample, slot);
    }
    TheRace.DogCount = static_cast<std::int16_t>(slot);
    SaveRaceDogs();
    ClearRace();
  }
  fuzzing::Files files = fuzzing::ReadDirectory(layout);
  for (const char* name : kReadOnlyFiles) FUZZ_CHECK(files.count(name) == 1);
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchDirectory scratch;
  static const fuzzing::Files samples = SampleFiles(scratch);
  const std::filesystem::path run = scratch.path() / "run";

  fuzzing::InputReader input(std::span(data, size));
  fuzzing::Files files = samples;
  fuzzing::SpliceInput(files, input);
  fuzzing::WriteDirectory(run, files);
  ClearRace();

  fuzzing::HeadlessMachine machine(run.string());
  fuzzing::ScriptKeys(machine.backend, input);
  try {
    const int status = RunHandicapper(machine.machine);
    FUZZ_CHECK(fuzzing::IsExitStatus(status));
    // Status 1 is a missing data file, and then standard error is told which.
    FUZZ_CHECK((status == 1) == !machine.machine.closing_note.empty());
    FUZZ_CHECK(machine.backend.restores() > 0);
  } catch (const platform::KeyScriptExhausted&) {
  }
  // A run stopped by a run-time error or by the end of the keys skips the exit's teardown, as
  // the process would end there; the next run builds everything anew.
  DisposeAll();

  for (const char* name : kReadOnlyFiles) {
    const auto before = files.find(name);
    if (before == files.end()) {
      FUZZ_CHECK(!std::filesystem::exists(run / name));
    } else {
      FUZZ_CHECK(fuzzing::ReadFile(run / name) == before->second);
    }
  }
  return 0;
}
