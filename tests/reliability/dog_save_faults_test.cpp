// The save of the real handicapper with one of its file operations failed or cut short by a kill:
// every write, flush and rename it makes, one at a time. Whatever fails, the dog database stays
// whole: the index is the old one or the new one, every dog it had is still found with its old
// or its new record, and an error leaves no dogindex.tmp behind and is reported as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "data_layout.h"
#include "datafiles/dog_database.h"
#include "entry/dog_entry_image.h"
#include "entry/race_data.h"
#include "platform/key_decoder.h"
#include "reliability/traced_run.h"
#include "support/race_script.h"

namespace {

using namespace reliability;
using testing_support::KeyScript;
namespace scan = platform::scan;

// ---- The database before the save ----------------------------------------------------------

// Two dogs of the race are known. The index is large, over 4096 entries and most of them after
// every dog of the race, so that the merge writes it in more than one piece.
constexpr int kFillersAmongTheRace = 30;  // A to D
constexpr int kFillerDogs = kFillersAmongTheRace + 4100;
constexpr int kStoredDogs = kFillerDogs + 2;

struct KnownDog {
  const char* name;
  int record;              // where it is in DOGINFO.DAT
  const char* starts;      // stored
  const char* new_starts;  // typed over it in the race
};
constexpr KnownDog kKnownDogs[] = {
    {"ALPHA ARROW", 2500, "10", "15"},
    {"BRAVO BELLE", 17, "08", "11"},
};
// Typed in full: it fills its name box, so it is never looked up.
constexpr char kNewDog[] = "DELTA DAWN RUNNER";

PPLine PastRace(const char* date, const char* finish, const char* time) {
  PPLine line = BlankPPLine();
  line.RaceDate = date;
  line.TimeCode = "E";
  line.TrackCode = "SO";
  line.Distance = "1650";
  line.WinnerTime = "30.30";
  line.Weight = "72.0";
  line.PostPosition = "4";
  line.OffCall = "3";
  line.EighthCall = "3";
  line.EighthLengths = "2";
  line.StretchCall = "2";
  line.StretchLengths = "1";
  line.FinishPosition = finish;
  line.FinishLengths = "01.5";
  line.ActualTime = time;
  line.Odds = "03.50";
  line.Grade = "A";
  line.Comment = "GOOD TRIP";
  line.TrackPosition = "I";
  return line;
}

DogEntry StoredKnownDog(const KnownDog& known, int post) {
  DogEntry dog = BlankDogEntry();
  dog.Name = known.name;
  dog.Kennel = "12";
  dog.Starts = known.starts;
  dog.Wins = "4";
  dog.Places = "2";
  dog.Shows = "1";
  dog.Sex = "M";
  dog.Whelp = "03/23";
  dog.Sire = "SIRE ONE";
  dog.Dam = "DAM ONE";
  dog.Post = std::to_string(post);
  dog.PP[0] = PastRace("12/15/26", "1", "30.40");
  dog.PP[1] = PastRace("12/08/26", "2", "30.60");
  return dog;
}

// "A RUNNER 0000" sorts before ALPHA ARROW, "D RUNNER 0003" before DELTA DAWN RUNNER.
DogEntry FillerDog(int i) {
  DogEntry dog = BlankDogEntry();
  const std::string number = std::to_string(10000 + i).substr(1);
  const int letter = i < kFillersAmongTheRace ? 'A' + i % 4 : 'E' + i % 22;
  dog.Name = std::string(1, static_cast<char>(letter)) + " RUNNER " + number;
  dog.Sire = "SIRE " + number;
  dog.Starts = std::to_string(i % 90 + 10);
  return dog;
}

std::string RecordImage(const DogEntry& dog) {
  std::array<std::uint8_t, kDogEntryBytes> image;
  EncodeDogEntry(dog, image);
  return std::string(image.begin(), image.end());
}

std::string IndexImage(const DogIndexEntry& entry) {
  std::array<std::uint8_t, kDogIndexEntryBytes> image;
  EncodeDogIndexEntry(entry, image);
  return std::string(image.begin(), image.end());
}

// The two files' bytes.
struct Database {
  std::string info, index;
};

Database StartingDatabase() {
  std::vector<DogEntry> records;
  for (int i = 0; i < kFillerDogs; ++i) records.push_back(FillerDog(i));
  std::vector<const KnownDog*> by_record;
  for (const KnownDog& known : kKnownDogs) by_record.push_back(&known);
  std::sort(by_record.begin(), by_record.end(),
            [](const KnownDog* a, const KnownDog* b) { return a->record < b->record; });
  for (const KnownDog* known : by_record) {
    const auto slot = static_cast<int>(known - kKnownDogs) + 1;  // its row in the race
    records.insert(records.begin() + known->record, StoredKnownDog(*known, slot));
  }
  Database database;
  std::vector<DogIndexEntry> entries;
  for (std::size_t i = 0; i < records.size(); ++i) {
    database.info += RecordImage(records[i]);
    entries.push_back({records[i].Name, static_cast<std::int32_t>(i)});
  }
  std::sort(entries.begin(), entries.end(), [](const DogIndexEntry& a, const DogIndexEntry& b) {
    return CompareDogNames(a.Name.view(), b.Name.view()) < 0;
  });
  for (const DogIndexEntry& entry : entries) database.index += IndexImage(entry);
  return database;
}

const Database& Before() {
  static const Database database = StartingDatabase();
  return database;
}

std::vector<DogIndexEntry> IndexEntries(const std::string& index) {
  std::vector<DogIndexEntry> entries;
  for (std::size_t at = 0; at + kDogIndexEntryBytes <= index.size(); at += kDogIndexEntryBytes) {
    const auto bytes = reinterpret_cast<const std::uint8_t*>(index.data() + at);
    entries.push_back(DecodeDogIndexEntry(std::span<const std::uint8_t, kDogIndexEntryBytes>(
        bytes, kDogIndexEntryBytes)));
  }
  return entries;
}

std::map<std::string, std::int32_t> RecordNumbers(const std::string& index) {
  std::map<std::string, std::int32_t> numbers;
  for (const DogIndexEntry& entry : IndexEntries(index)) {
    numbers[entry.Name.str()] = entry.RecordNumber;
  }
  return numbers;
}

std::string RecordAt(const std::string& info, std::int32_t number) {
  return info.substr(static_cast<std::size_t>(number) * kDogEntryBytes, kDogEntryBytes);
}

DogEntry Decoded(const std::string& record) {
  return DecodeDogEntry(std::span<const std::uint8_t, kDogEntryBytes>(
      reinterpret_cast<const std::uint8_t*>(record.data()), kDogEntryBytes));
}

// What a clean save must make of the starting database. A race of known dogs only leaves the
// index as it was, byte for byte.
void ExpectSavedRace(const Database& before, const Database& after, bool with_new_dog = true) {
  const auto old_numbers = RecordNumbers(before.index);
  const auto numbers = RecordNumbers(after.index);
  if (!with_new_dog) {
    ASSERT_TRUE(after.index == before.index) << "the index changed";
    ASSERT_EQ(after.info.size(), before.info.size());
  } else {
    ASSERT_EQ(after.index.size(), before.index.size() + kDogIndexEntryBytes);
    ASSERT_EQ(after.info.size(), before.info.size() + kDogEntryBytes);
    ASSERT_EQ(numbers.size(), old_numbers.size() + 1);
  }
  for (const auto& [name, number] : old_numbers) {
    ASSERT_EQ(numbers.count(name), 1u) << name;
    EXPECT_EQ(numbers.at(name), number) << name << " keeps its record";
  }
  for (const KnownDog& known : kKnownDogs) {
    SCOPED_TRACE(known.name);
    DogEntry expected = Decoded(RecordAt(before.info, known.record));
    expected.Starts = known.new_starts;
    EXPECT_TRUE(Decoded(RecordAt(after.info, known.record)) == expected);
  }
  for (int record = 0; record < kStoredDogs; ++record) {
    if (record == kKnownDogs[0].record || record == kKnownDogs[1].record) continue;
    ASSERT_EQ(RecordAt(after.info, record), RecordAt(before.info, record)) << "record " << record;
  }
  if (!with_new_dog) return;
  ASSERT_EQ(numbers.count(kNewDog), 1u);
  EXPECT_EQ(numbers.at(kNewDog), kStoredDogs);
  const DogEntry added = Decoded(RecordAt(after.info, kStoredDogs));
  EXPECT_EQ(added.Name.view(), kNewDog);
  EXPECT_EQ(added.Sire.view(), "SIRE FOUR");
}

// ---- The database after a fault ------------------------------------------------------------

// Exactly one index, whole entries and records, sorted, naming only records that exist.
Database SoundDatabase(const fs::path& directory) {
  int indexes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (SameIgnoringCase(entry.path().filename().string(), kDogIndexFileName)) ++indexes;
  }
  EXPECT_EQ(indexes, 1) << "DOGINDEX.DAT missing or doubled";
  const Database now{FileBytes(directory / "DOGINFO.DAT"), FileBytes(directory / "DOGINDEX.DAT")};
  EXPECT_EQ(now.index.size() % kDogIndexEntryBytes, 0u);
  EXPECT_EQ(now.info.size() % kDogEntryBytes, 0u);
  const std::vector<DogIndexEntry> entries = IndexEntries(now.index);
  const auto stored = static_cast<std::int32_t>(now.info.size() / kDogEntryBytes);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].RecordNumber < 0 || entries[i].RecordNumber >= stored) {
      ADD_FAILURE() << entries[i].Name.view() << " names record " << entries[i].RecordNumber
                    << " of " << stored;
      return {};
    }
    if (i > 0 && CompareDogNames(entries[i - 1].Name.view(), entries[i].Name.view()) >= 0) {
      ADD_FAILURE() << "the index is unsorted at entry " << i;
      return {};
    }
  }
  return now;
}

enum class IndexAfter { kOld, kNew };

// The index is the old or the new one, whole, as `expected` says; every dog found before is found
// with its old or its new record, and the new dog, when the index has it, with its new one.
void ExpectDatabaseWhole(const fs::path& directory, const Database& before, const Database& after,
                         IndexAfter expected, bool temporary_index_allowed) {
  const Database now = SoundDatabase(directory);
  EXPECT_TRUE(now.index == (expected == IndexAfter::kOld ? before.index : after.index))
      << "the index is not the " << (expected == IndexAfter::kOld ? "old" : "new")
      << " one, whole (" << now.index.size() / kDogIndexEntryBytes << " entries)";
  const auto numbers = RecordNumbers(now.index);
  const auto new_numbers = RecordNumbers(after.index);
  for (const auto& [name, number] : RecordNumbers(before.index)) {
    const auto found = numbers.find(name);
    ASSERT_NE(found, numbers.end()) << name << " is lost";
    const std::string record = RecordAt(now.info, found->second);
    ASSERT_TRUE(record == RecordAt(before.info, number) ||
                record == RecordAt(after.info, new_numbers.at(name)))
        << name << " has neither its old nor its new record";
  }
  if (const auto found = numbers.find(kNewDog); found != numbers.end()) {
    EXPECT_EQ(RecordAt(now.info, found->second), RecordAt(after.info, new_numbers.at(kNewDog)))
        << kNewDog;
  }
  if (!temporary_index_allowed) {
    EXPECT_FALSE(HasFileIgnoringCase(directory, kDogIndexTempName)) << "dogindex.tmp left behind";
  }
}

// The race saved again after a crash: every dog, the new one too, found with its new record
// (the new one may have been appended twice, the first copy unreachable), no dogindex.tmp.
void ExpectSavedAgain(const fs::path& directory, const Database& after) {
  const Database now = SoundDatabase(directory);
  const auto numbers = RecordNumbers(now.index);
  EXPECT_EQ(numbers.size(), RecordNumbers(after.index).size());
  for (const auto& [name, number] : RecordNumbers(after.index)) {
    const auto found = numbers.find(name);
    ASSERT_NE(found, numbers.end()) << name << " is lost";
    ASSERT_EQ(RecordAt(now.info, found->second), RecordAt(after.info, number))
        << name << " has not its new record";
  }
  EXPECT_FALSE(HasFileIgnoringCase(directory, kDogIndexTempName)) << "dogindex.tmp left behind";
}

// ---- The race and its save -----------------------------------------------------------------

// The known dogs recalled by name, each with a new count of starts, the new one typed in; the
// pages and the summary passed, Save Data, then Exit.
KeyScript SaveKeys(bool with_new_dog) {
  testing_support::TypedRace race = testing_support::SampleRace();
  if (!with_new_dog) race.dog_count = "2";
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race));
  for (const KnownDog& known : kKnownDogs) {
    // Found: the row fills and the cursor lands on ST; two digits fill it and go on to W.
    keys.Type(known.name).Enter().Type(known.new_starts);
    keys.Press(scan::kDown).Press(scan::kLeft).Press(scan::kLeft).Press(scan::kLeft);
  }
  if (with_new_dog) {
    keys.Type(kNewDog).Type("05").Type("4").Enter().Type("1").Enter().Type("1").Enter();
    keys.Type("0").Enter().Type("F").Type("0524").Type("SIRE FOUR").Enter().Type("DAM FOUR").Enter();
  }
  keys.Press(scan::kF10);
  keys.Press(scan::kCtrlF10).Enter();
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");
  keys.Press(scan::kLeft).Enter().Type("y").Enter();
  return keys;
}

void TypeRace(PtyRun& run, bool with_new_dog) {
  if (!run.ReadUntil([](const Terminal& t) { return t.alternate_screen() && t.Shows(" Exit "); },
                     kRunPatience)) {
    ADD_FAILURE() << "the menu never showed";
    return;
  }
  run.Send(SaveKeys(with_new_dog).Xterm());
}

void TypeTheRace(PtyRun& run) { TypeRace(run, true); }
void TypeTheKnownDogs(PtyRun& run) { TypeRace(run, false); }

fs::path FreshDataDirectory(const testing_support::TempDir& place) {
  const fs::path directory = fs::canonical(place.path());
  if (!tools::LayOutDataDirectory(directory.string())) ADD_FAILURE() << "no data directory";
  PutFile(directory / "DOGINFO.DAT", Before().info);
  PutFile(directory / "DOGINDEX.DAT", Before().index);
  return directory;
}

// A clean traced save of the race, and the database it made.
struct CleanSave {
  RunResult run;
  Database after;
};

CleanSave SaveCleanly(const std::string& strace, const fs::path& directory, const Trace& trace,
                      bool with_new_dog = true) {
  CleanSave save{RunTraced(strace, HANDICAPPER_PATH, directory, trace, Fault::None(),
                           with_new_dog ? TypeTheRace : TypeTheKnownDogs),
                 {}};
  EXPECT_TRUE(save.run.Exited(0)) << save.run.DescribeStatus() << "\n" << save.run.errors;
  EXPECT_EQ(save.run.errors, "");
  ExpectTerminalRestored(save.run);
  save.after = {FileBytes(directory / "DOGINFO.DAT"), FileBytes(directory / "DOGINDEX.DAT")};
  return save;
}

// ---- The order of the save -----------------------------------------------------------------

// Each step is on disk before the next relies on it: the records before any index names them,
// the new index before it takes the old one's name, and that name before the save is done.
// A missing flush loses nothing when only the program dies, so only the order shows it.
class SaveOrder : public StraceTest {};

struct Steps {
  std::vector<std::string> steps;
  std::string log;
};

// The steps of a clean save: a run of writes to one file is one step.
Steps SaveSteps(const std::string& strace, bool with_new_dog) {
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  const std::string calls = "pwrite64,write,fsync,fdatasync,rename,renameat,renameat2";
  const CleanSave save = SaveCleanly(strace, directory, Trace{calls, {}}, with_new_dog);
  ExpectSavedRace(Before(), save.after, with_new_dog);

  std::vector<std::string> steps;  // a run of writes to one file is one step
  for (const LoggedCall& call : LoggedCalls(save.run.log, calls)) {
    const std::string file = FileIn(directory, call);
    if (file.empty()) continue;  // the terminal
    const std::string kind = call.name.starts_with("rename") ? "rename"
                             : call.name.ends_with("sync")   ? "flush"
                                                             : "write";
    const std::string step = kind + " " + file;
    if (steps.empty() || steps.back() != step || kind != "write") steps.push_back(step);
  }
  return {steps, save.run.log};
}

TEST_F(SaveOrder, FlushesEachStepBeforeTheNext) {
  const std::vector<std::string> expected = {
      "write DOGINFO.DAT",  "flush DOGINFO.DAT",   "write dogindex.tmp",
      "flush dogindex.tmp", "rename dogindex.tmp", "flush .",
  };
  const Steps save = SaveSteps(strace_, true);
  EXPECT_EQ(save.steps, expected) << save.log;
}

// Nothing in the index changes, so it is not written: no dogindex.tmp, no rename.
TEST_F(SaveOrder, ARaceOfKnownDogsWritesAndFlushesTheirRecordsOnly) {
  const Steps save = SaveSteps(strace_, false);
  EXPECT_EQ(save.steps, (std::vector<std::string>{"write DOGINFO.DAT", "flush DOGINFO.DAT"}))
      << save.log;
}

// ---- The injection points ------------------------------------------------------------------

// A kind of call the save makes, on the files it makes it on; "." is the data directory.
struct Calls {
  const char* calls;
  std::vector<std::string> files;
};
const Calls kWrites{"pwrite64,write", {"DOGINFO.DAT", "dogindex.tmp"}};
const Calls kFlushes{"fsync,fdatasync", {"DOGINFO.DAT", "dogindex.tmp", "."}};
const Calls kRenames{"rename,renameat,renameat2", {}};  // a path does not match a rename onto it

Trace TraceIn(const fs::path& directory, const Calls& calls) {
  Trace trace{calls.calls, {}};
  for (const std::string& file : calls.files) {
    trace.paths.push_back(file == "." ? directory.string() : (directory / file).string());
  }
  return trace;
}

struct FaultCase {
  const char* name;
  const Calls* calls;
  Fault::Kind kind;
  const char* error = "";
  int number = 0;  // the run-time error reported
  const char* text = "";
  bool with_new_dog = true;  // else the two known dogs only
};

const FaultCase kFaultCases[] = {
    {"WriteENOSPC", &kWrites, Fault::Kind::kError, "ENOSPC", 101, "disk write error"},
    {"WriteEIO", &kWrites, Fault::Kind::kError, "EIO", 101, "disk write error"},
    {"FlushEIO", &kFlushes, Fault::Kind::kError, "EIO", 101, "disk write error"},
    {"RenameEIO", &kRenames, Fault::Kind::kError, "EIO", 162, "hardware failure"},
    {"KillAtWrite", &kWrites, Fault::Kind::kKill},
    {"KillAtFlush", &kFlushes, Fault::Kind::kKill},
    {"KillAtRename", &kRenames, Fault::Kind::kKill},
    {"KnownDogsWriteENOSPC", &kWrites, Fault::Kind::kError, "ENOSPC", 101, "disk write error", false},
    {"KnownDogsFlushEIO", &kFlushes, Fault::Kind::kError, "EIO", 101, "disk write error", false},
    {"KnownDogsKillAtWrite", &kWrites, Fault::Kind::kKill, "", 0, "", false},
    {"KnownDogsKillAtFlush", &kFlushes, Fault::Kind::kKill, "", 0, "", false},
};

// Names the case in the test's name.
void PrintTo(const FaultCase& fault_case, std::ostream* out) { *out << fault_case.name; }

class SaveFault : public StraceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SaveFault, LeavesTheDatabaseWholeAtEveryCall) {
  const FaultCase& fault_case = GetParam();
  const std::string calls = fault_case.calls->calls;

  // The calls there are to fail, from a clean run traced the same way.
  testing_support::TempDir clean_place;
  const fs::path clean = FreshDataDirectory(clean_place);
  const bool with_new_dog = fault_case.with_new_dog;
  const CleanSave save =
      SaveCleanly(strace_, clean, TraceIn(clean, *fault_case.calls), with_new_dog);
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(ExpectSavedRace(Before(), save.after, with_new_dog));
  // Each call as "pwrite64 DOGINFO.DAT", the file named as the program names it.
  std::vector<std::string> targets;
  for (const LoggedCall& call : LoggedCalls(save.run.log, calls)) {
    targets.push_back(call.name + " " + FileIn(clean, call));
  }
  ASSERT_FALSE(targets.empty()) << "the clean save made none of these calls; the log:\n"
                                << save.run.log;

  for (std::size_t n = 1; n <= targets.size(); ++n) {
    const std::string& target = targets[n - 1];
    const std::string file = target.substr(target.find(' ') + 1);
    const Fault fault = fault_case.kind == Fault::Kind::kKill
                            ? Fault::Kill(static_cast<int>(n))
                            : Fault::Error(fault_case.error, static_cast<int>(n));
    SCOPED_TRACE(fault.Describe() + ": " + target);
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    const RunResult run = RunTraced(strace_, HANDICAPPER_PATH, directory,
                                    TraceIn(directory, *fault_case.calls), fault,
                                    with_new_dog ? TypeTheRace : TypeTheKnownDogs);

    const std::optional<LoggedCall> fired = FiredCall(run, calls, fault_case.kind);
    ASSERT_TRUE(fired.has_value()) << "the fault never fired";
    EXPECT_EQ(fired->number, fault.when);
    EXPECT_EQ(fired->name + " " + FileIn(directory, *fired), target) << "not the clean run's call";

    // The directory is flushed only once the new index has its name.
    const IndexAfter index = file == "." ? IndexAfter::kNew : IndexAfter::kOld;
    if (fault_case.kind == Fault::Kind::kKill) {
      EXPECT_TRUE(run.Killed()) << run.DescribeStatus();
      ExpectDatabaseWhole(directory, Before(), save.after, index, /*temporary_index_allowed=*/true);
      // What a crash left does not stand in the way of the next save.
      if (HasFileIgnoringCase(directory, kDogIndexTempName)) {
        SCOPED_TRACE("saved again over the dogindex.tmp left behind");
        SaveCleanly(strace_, directory, TraceIn(directory, *fault_case.calls));
        ExpectSavedAgain(directory, save.after);
      }
      continue;
    }
    // Abandoned at once, never retried.
    EXPECT_EQ(LoggedCalls(run.log, calls).size(), n) << "calls after the failed one:\n" << run.log;
    EXPECT_TRUE(run.Exited(fault_case.number)) << run.DescribeStatus();
    EXPECT_TRUE(SameIgnoringCase(run.errors, Report(fault_case.number, fault_case.text, file)))
        << run.errors;
    ExpectTerminalRestored(run);
    ExpectDatabaseWhole(directory, Before(), save.after, index, /*temporary_index_allowed=*/false);
  }
}

INSTANTIATE_TEST_SUITE_P(EachCallOfTheSave, SaveFault, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
