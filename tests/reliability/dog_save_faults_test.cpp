// The save of the real handicapper with one of its file operations failed or cut short by a kill:
// every write, flush and rename it makes, one at a time, the archive's among them (appending the
// race, or rewriting the archive where the race was saved before). Whatever fails, the dog
// database stays whole: the index is the old one or the new one, every dog it had is still found
// with its old or its new record; the archive is the old one or the new one. An error leaves no
// dogindex.tmp or races.tmp behind, is shown in an alert, and the race stays in memory unsaved,
// so that saving it again makes what a clean save makes. Then what
// stands in a save's way: a link or a directory at dogindex.tmp, a DOGINFO.DAT shorter than its
// index, and another program working in the same data directory.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_rows.h"
#include "data_layout/data_layout.h"
#include "dogdb/dog_database.h"
#include "entry/race_in_memory.h"
#include "platform/key_decoder.h"
#include "race/dog_entry_image.h"
#include "reliability/traced_run.h"
#include "support/race_script.h"

using namespace dogdb;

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

race::PPLine PastRace(const char* date, const char* finish, const char* time) {
  race::PPLine line = race::BlankPPLine();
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

race::DogEntry StoredKnownDog(const KnownDog& known, int post) {
  race::DogEntry dog = race::BlankDogEntry();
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
race::DogEntry FillerDog(int i) {
  race::DogEntry dog = race::BlankDogEntry();
  const std::string number = std::to_string(10000 + i).substr(1);
  const int letter = i < kFillersAmongTheRace ? 'A' + i % 4 : 'E' + i % 22;
  dog.Name = std::string(1, static_cast<char>(letter)) + " RUNNER " + number;
  dog.Sire = "SIRE " + number;
  dog.Starts = std::to_string(i % 90 + 10);
  return dog;
}

std::string RecordImage(const race::DogEntry& dog) {
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  race::EncodeDogEntry(dog, image);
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
  std::vector<race::DogEntry> records;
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
  return info.substr(static_cast<std::size_t>(number) * race::kDogEntryBytes, race::kDogEntryBytes);
}

race::DogEntry Decoded(const std::string& record) {
  return race::DecodeDogEntry(std::span<const std::uint8_t, race::kDogEntryBytes>(
      reinterpret_cast<const std::uint8_t*>(record.data()), race::kDogEntryBytes));
}

// What a clean save must make of the starting database. A race of the known dogs only leaves
// the index as it was, byte for byte.
void ExpectSavedRace(const Database& before, const Database& after, bool with_new_dog = true) {
  const auto old_numbers = RecordNumbers(before.index);
  const auto numbers = RecordNumbers(after.index);
  if (!with_new_dog) {
    ASSERT_TRUE(after.index == before.index) << "the index changed";
    ASSERT_EQ(after.info.size(), before.info.size());
  } else {
    ASSERT_EQ(after.index.size(), before.index.size() + kDogIndexEntryBytes);
    ASSERT_EQ(after.info.size(), before.info.size() + race::kDogEntryBytes);
    ASSERT_EQ(numbers.size(), old_numbers.size() + 1);
  }
  for (const auto& [name, number] : old_numbers) {
    ASSERT_EQ(numbers.count(name), 1u) << name;
    EXPECT_EQ(numbers.at(name), number) << name << " keeps its record";
  }
  for (const KnownDog& known : kKnownDogs) {
    SCOPED_TRACE(known.name);
    race::DogEntry expected = Decoded(RecordAt(before.info, known.record));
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
  const race::DogEntry added = Decoded(RecordAt(after.info, kStoredDogs));
  EXPECT_EQ(added.Name.view(), kNewDog);
  EXPECT_EQ(added.Sire.view(), "SIRE FOUR");
}

// ---- The database after a fault ------------------------------------------------------------

Database DatabaseIn(const fs::path& directory) {
  return {FileBytes(directory / "DOGINFO.DAT"), FileBytes(directory / "DOGINDEX.DAT")};
}

// Byte for byte the files `expected` holds, and nothing of the change left about.
void ExpectDatabase(const fs::path& directory, const Database& expected, const char* which) {
  const Database now = DatabaseIn(directory);
  EXPECT_TRUE(now.info == expected.info)
      << "DOGINFO.DAT is not the " << which << " file (" << now.info.size() << " bytes)";
  EXPECT_TRUE(now.index == expected.index)
      << "DOGINDEX.DAT is not the " << which << " file (" << now.index.size() << " bytes)";
  EXPECT_FALSE(HasFileIgnoringCase(directory, kDogIndexTempName)) << "dogindex.tmp left behind";
  EXPECT_FALSE(HasFileIgnoringCase(directory, "changes.jnl")) << "the journal left behind";
}

// ---- The race and its save -----------------------------------------------------------------

// The known dogs recalled by name, each with a new count of starts, the new one typed in (or, in
// a race of two, left out); the pages and the summary passed.
KeyScript RaceKeys(bool with_new_dog = true) {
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
  return keys;
}

// Save Data from the menu, and yes to its question.
KeyScript SaveDataKeys() {
  KeyScript keys;
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");
  return keys;
}

// Exit from the menu with nothing left to save, and the statistics passed.
KeyScript ExitKeys() {
  KeyScript keys;
  keys.Press(scan::kLeft).Enter().Type("y").Enter();
  return keys;
}

bool WaitForTheMenu(PtyRun& run) {
  if (run.ReadUntil([](const Terminal& t) { return t.alternate_screen() && t.Shows(" Exit "); },
                    kRunPatience)) {
    return true;
  }
  ADD_FAILURE() << "the menu never showed";
  return false;
}

void TypeRace(PtyRun& run, bool with_new_dog) {
  if (!WaitForTheMenu(run)) return;
  KeyScript keys = RaceKeys(with_new_dog);
  keys.Then(SaveDataKeys()).Then(ExitKeys());
  run.Send(keys.Xterm());
}

void TypeTheRace(PtyRun& run) { TypeRace(run, true); }
void TypeTheKnownDogs(PtyRun& run) { TypeRace(run, false); }

// The race typed and saved; the save fails: its alert shows, `at_the_alert` looks at what the
// failure left, and a key takes the alert away. Back at the menu the race is still unsaved, so
// Save Data asks again, and saves; then Exit.
void TypeTheRaceSavingTwice(PtyRun& run, const std::function<void(const Terminal&)>& at_the_alert,
                            bool with_new_dog = true) {
  if (!WaitForTheMenu(run)) return;
  KeyScript keys = RaceKeys(with_new_dog);
  keys.Then(SaveDataKeys());
  run.Send(keys.Xterm());
  if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Save failed."); }, kRunPatience)) {
    ADD_FAILURE() << "no alert of a failed save";
    return;
  }
  at_the_alert(run.terminal());
  run.Send(" ");
  if (!run.ReadUntil([](const Terminal& t) { return !t.Shows("Save failed.") && t.Shows(" Exit "); },
                     kRunPatience)) {
    ADD_FAILURE() << "the menu never came back after the alert";
    return;
  }
  run.Send(KeyScript().Press(scan::kRight).Press(scan::kRight).Enter().Xterm());
  if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Write current data"); },
                     kRunPatience)) {
    ADD_FAILURE() << "Save Data did not ask again: the race counts as saved";
    return;
  }
  run.Send(KeyScript().Type("y").Then(ExitKeys()).Xterm());
}

// ---- The archive before the save ----------------------------------------------------------

// The race typed is 12/22/26 E SO 5. The archive holds a race saved before it and, for a save
// that replaces, an earlier version of this one, which the save puts in its place.
constexpr char kTypedRace[] = "12/22/26 E SO 5";

std::string ArchiveBefore(bool replacing) {
  race::Race other = testing_support::SampleRaceValue();
  other.Header.Date = "12/21/26";
  other.Header.RaceNumber = "1";
  std::string archive = archive::ArchiveHeader();
  if (replacing) {
    race::Race earlier = testing_support::SampleRaceValue();
    earlier.Dogs[3].Starts = "2";
    archive += archive::ArchiveRows(kTypedRace, earlier, {});
  }
  return archive + archive::ArchiveRows("12/21/26 E SO 1", other, {});
}

std::string ArchiveIn(const fs::path& directory) { return FileBytes(directory / "RACES.CSV"); }

void ExpectArchive(const fs::path& directory, const std::string& expected, const char* which) {
  EXPECT_TRUE(ArchiveIn(directory) == expected) << "RACES.CSV is not the " << which << " file:\n"
                                                << ArchiveIn(directory);
  EXPECT_FALSE(HasFileIgnoringCase(directory, "races.tmp")) << "races.tmp left behind";
}

fs::path FreshDataDirectory(const testing_support::TempDir& place, bool replacing = false) {
  const fs::path directory = fs::canonical(place.path());
  if (!data_layout::LayOutDataDirectory(directory.string())) ADD_FAILURE() << "no data directory";
  PutFile(directory / "DOGINFO.DAT", Before().info);
  PutFile(directory / "DOGINDEX.DAT", Before().index);
  PutFile(directory / "RACES.CSV", ArchiveBefore(replacing));
  return directory;
}

// A clean traced save of the race, and the database it made.
struct CleanSave {
  RunResult run;
  Database after;
  std::string archive;
};

CleanSave SaveCleanly(const std::string& strace, const fs::path& directory, const Trace& trace,
                      bool with_new_dog = true) {
  CleanSave save{RunTraced(strace, HANDICAPPER_PATH, directory, trace, Fault::None(),
                           with_new_dog ? TypeTheRace : TypeTheKnownDogs),
                 {}, {}};
  EXPECT_TRUE(save.run.Exited(0)) << save.run.DescribeStatus() << "\n" << save.run.errors;
  EXPECT_EQ(save.run.errors, "");
  ExpectTerminalRestored(save.run);
  save.after = {FileBytes(directory / "DOGINFO.DAT"), FileBytes(directory / "DOGINDEX.DAT")};
  save.archive = ArchiveIn(directory);
  return save;
}

// ---- The order of the save -----------------------------------------------------------------

// Each step is on disk before the next relies on it: the names of the journal and of the new
// index, then the journal, before any record is written; the race's rows in the archive, whose
// size the journal holds, before the dogs' records; the records before any index names them;
// the new index before it takes the old one's name, and that name before the save is done. A
// missing flush loses nothing when only the program dies, so only the order shows it.
class SaveOrder : public StraceTest {};

const char kOrderCalls[] = "pwrite64,write,fsync,fdatasync,rename,renameat,renameat2";

// The steps of a traced save: a run of writes to one file is one step.
std::vector<std::string> StepsOf(const RunResult& run, const fs::path& directory) {
  std::vector<std::string> steps;
  for (const LoggedCall& call : LoggedCalls(run.log, kOrderCalls)) {
    const std::string file = FileIn(directory, call);
    if (file.empty()) continue;  // the terminal
    const std::string kind = call.name.starts_with("rename") ? "rename"
                             : call.name.ends_with("sync")   ? "flush"
                                                             : "write";
    const std::string step = kind + " " + file;
    if (steps.empty() || steps.back() != step || kind != "write") steps.push_back(step);
  }
  return steps;
}

// The index is merged first, so a damaged one stops the save before DOGINFO.DAT is written. The
// index the user made private stays private.
TEST_F(SaveOrder, FlushesEachStepBeforeTheNext) {
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  fs::permissions(directory / "DOGINDEX.DAT", fs::perms::owner_read | fs::perms::owner_write);
  const CleanSave save = SaveCleanly(strace_, directory, Trace{kOrderCalls, {}});
  ASSERT_NO_FATAL_FAILURE(ExpectSavedRace(Before(), save.after));
  EXPECT_EQ(fs::status(directory / "DOGINDEX.DAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  const std::vector<std::string> expected = {
      "write dogindex.tmp", "flush .",           "write changes.jnl",
      "flush changes.jnl",  "write RACES.CSV",   "flush RACES.CSV",
      "write DOGINFO.DAT",  "flush DOGINFO.DAT", "flush dogindex.tmp",
      "rename dogindex.tmp", "flush .",
  };
  EXPECT_EQ(StepsOf(save.run, directory), expected) << save.run.log;
}

// Nothing in the index changes, so it is not written: no dogindex.tmp, no rename. The journal's
// removal makes the save, and the directory's flush after it keeps it.
TEST_F(SaveOrder, ARaceOfKnownDogsWritesAndFlushesTheJournalAndTheirRecordsOnly) {
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  const CleanSave save = SaveCleanly(strace_, directory, Trace{kOrderCalls, {}}, false);
  ASSERT_NO_FATAL_FAILURE(ExpectSavedRace(Before(), save.after, false));
  EXPECT_EQ(StepsOf(save.run, directory),
            (std::vector<std::string>{"flush .", "write changes.jnl", "flush changes.jnl",
                                      "write RACES.CSV", "flush RACES.CSV", "write DOGINFO.DAT",
                                      "flush DOGINFO.DAT", "flush ."}))
      << save.run.log;
}

// ---- The injection points ------------------------------------------------------------------

std::string Capitals(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The calls the save makes, on the files it makes them on.
const Calls kWrites{"pwrite64,write", {"DOGINFO.DAT", "dogindex.tmp", "changes.jnl", "RACES.CSV"}};
const Calls kFlushes{"fsync,fdatasync,sync_file_range",
                     {"DOGINFO.DAT", "dogindex.tmp", "changes.jnl", "RACES.CSV", "."}};
const Calls kOwners{"fchown", {"dogindex.tmp"}};
const Calls kModes{"fchmod", {"dogindex.tmp"}};
const Calls kRenames{"rename,renameat,renameat2", {}};  // a path does not match a rename onto it
const RewriteCalls kSaveCalls{kWrites, kFlushes, kOwners, kModes, kRenames};

// A save that replaces the race in the archive rewrites it through races.tmp first: its writes,
// its flush, its owner and mode, its rename (the save's only one, its dogs all known) and the
// directory's flushes, the one after the rename and the dogs' after it.
const Calls kArchiveWrites{"pwrite64,write", {"races.tmp"}};
const Calls kArchiveFlushes{"fsync,fdatasync,sync_file_range", {"races.tmp", "."}};
const Calls kArchiveOwners{"fchown", {"races.tmp"}};
const Calls kArchiveModes{"fchmod", {"races.tmp"}};
const RewriteCalls kReplacingCalls{kArchiveWrites, kArchiveFlushes, kArchiveOwners, kArchiveModes,
                                   kRenames};

// A save the tables fail: the race typed (with a new dog, or of known dogs only), whether the
// archive holds an earlier version of it, and the calls of the table's flushes.
struct Scenario {
  bool with_new_dog;
  bool replacing;
  const Calls* flushes;
};

// Whether the fault finds the archive new: the race is in it once the archive's own change is
// done, its flush after an append (a later failure leaves it there) or the rename after a
// rewrite. A kill after an append leaves the journal, whose recovery takes the race back with the
// rest of the change unless that was made. The calls of a kind come in the order of the save.
bool ArchiveNewAt(const Scenario& scenario, const FaultCase& fault_case,
                  const std::vector<std::string>& targets, int n, bool made) {
  if (scenario.replacing) return fault_case.calls == scenario.flushes && n >= 2;
  if (made || fault_case.kind == Fault::Kind::kKill) return made;
  if (fault_case.calls == &kOwners || fault_case.calls == &kModes || fault_case.calls == &kRenames) {
    return true;
  }
  return std::any_of(targets.begin(), targets.begin() + (n - 1),
                     [](const std::string& target) { return target.ends_with(" RACES.CSV"); });
}

// The race typed and saved, once made (its last step, the directory's flush, failed): the alert
// says so, and the race counts as saved, so the exit asks nothing.
void TypeTheRaceSavedUnconfirmed(PtyRun& run, const std::function<void(const Terminal&)>& at_the_alert,
                                 bool with_new_dog) {
  if (!WaitForTheMenu(run)) return;
  run.Send(RaceKeys(with_new_dog).Then(SaveDataKeys()).Xterm());
  if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Saved; disk did not confirm."); },
                     kRunPatience)) {
    ADD_FAILURE() << "no alert of a save the disk did not confirm";
    return;
  }
  at_the_alert(run.terminal());
  run.Send(KeyScript().Type(" ").Then(ExitKeys()).Xterm());
}

// Each call of the case's kind the clean save makes, failed or killed in turn. The save's last
// call of all is the directory's flush after its commit point (the rename, or the journal's
// removal for a race of known dogs): a fault there finds the change made; anywhere else the
// database is the old one, byte for byte, at the alert or after the next program's recovery.
void FailEveryCall(const std::string& strace, const FaultCase& fault_case, const Scenario& scenario) {
  const bool with_new_dog = scenario.with_new_dog;
  const std::string calls = fault_case.calls->calls;
  const auto type_the_race = with_new_dog ? TypeTheRace : TypeTheKnownDogs;

  // The calls there are to fail, from a clean run traced the same way.
  testing_support::TempDir clean_place;
  const fs::path clean = FreshDataDirectory(clean_place, scenario.replacing);
  const CleanSave save =
      SaveCleanly(strace, clean, TraceIn(clean, *fault_case.calls), with_new_dog);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_NO_FATAL_FAILURE(ExpectSavedRace(Before(), save.after, with_new_dog));
  ExpectDatabase(clean, save.after, "new");
  const std::string archive_before = ArchiveBefore(scenario.replacing);
  ASSERT_NE(save.archive, archive_before);
  const std::vector<std::string> targets = Targets(save.run.log, calls, clean);
  if (targets.empty()) {
    ASSERT_TRUE(fault_case.calls == &kOwners || fault_case.calls == &kModes || !with_new_dog)
        << "the clean save made none of these calls; the log:\n" << save.run.log;
    return;  // a race of known dogs replaces no file
  }
  const std::vector<std::string> flushes = Targets(save.run.log, scenario.flushes->calls, clean);
  const int last_flush = static_cast<int>(flushes.size());

  AtEachCall(fault_case, targets, [&](const Fault& fault, const std::string& target,
                                      const std::string& file) {
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place, scenario.replacing);
    const bool made = fault_case.calls == scenario.flushes && fault.when == last_flush;
    const Database& expected = made ? save.after : Before();
    const char* which = made ? "new" : "old";
    const bool archive_new = ArchiveNewAt(scenario, fault_case, targets, fault.when, made);
    const std::string& archive = archive_new ? save.archive : archive_before;
    const char* archive_which = archive_new ? "new" : "old";
    if (fault_case.kind == Fault::Kind::kKill) {
      const RunResult run = RunTraced(strace, HANDICAPPER_PATH, directory,
                                      TraceIn(directory, *fault_case.calls), fault, type_the_race);
      ASSERT_TRUE(FiredAt(run, calls, fault, directory, target));
      EXPECT_TRUE(run.Killed()) << run.DescribeStatus();
      RunTheNextProgram(directory);
      ExpectDatabase(directory, expected, which);
      ExpectArchive(directory, archive, archive_which);
      return;
    }

    // The failed save: old or new at its alert, which names the file and the cause.
    const std::string subject = file == "." ? "DATA DIRECTORY" : file;
    const auto at_the_alert = [&](const Terminal& terminal) {
      EXPECT_TRUE(terminal.Shows(Capitals(subject) + ": " + fault_case.cause))
          << "the alert does not say " << Capitals(subject) << ": " << fault_case.cause;
      ExpectDatabase(directory, expected, which);
      ExpectArchive(directory, archive, archive_which);
    };
    const RunResult run = RunTraced(
        strace, HANDICAPPER_PATH, directory, TraceIn(directory, *fault_case.calls), fault,
        [&](PtyRun& pty) {
          if (made) return TypeTheRaceSavedUnconfirmed(pty, at_the_alert, with_new_dog);
          TypeTheRaceSavingTwice(pty, at_the_alert, with_new_dog);
        });
    ASSERT_TRUE(FiredAt(run, calls, fault, directory, target));
    EXPECT_TRUE(run.Exited(0)) << run.DescribeStatus() << "\n" << run.errors;
    EXPECT_EQ(run.errors, "");
    ExpectTerminalRestored(run);
    // Saved again where it failed, the database and the archive are what one clean save makes.
    ExpectDatabase(directory, save.after, "new");
    ExpectArchive(directory, save.archive, "new");
  });
}

class SaveFault : public StraceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SaveFault, LeavesTheOldDatabaseOrTheNewOneAtEveryCall) {
  FailEveryCall(strace_, GetParam(), {true, false, &kFlushes});
}

INSTANTIATE_TEST_SUITE_P(EachCallOfTheSave, SaveFault, ::testing::ValuesIn(FaultTable(kSaveCalls)),
                         CaseName);

// A race of known dogs writes the journal and their records only: there is no new index, so no
// owner, mode or rename to fail.
class KnownDogsSaveFault : public StraceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(KnownDogsSaveFault, LeavesTheOldRecordsOrTheNewOnesAtEveryCall) {
  FailEveryCall(strace_, GetParam(), {false, false, &kFlushes});
}

// No renames; one error of a write, whose cause only the alert's text tells apart.
std::vector<FaultCase> KnownDogsFaults() {
  std::vector<FaultCase> cases = FaultTable(kSaveCalls);
  std::erase_if(cases, [](const FaultCase& c) {
    return c.calls == &kRenames || c.calls == &kOwners || c.calls == &kModes ||
           std::string_view(c.name) == "WriteEIO";
  });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachCallOfTheSave, KnownDogsSaveFault,
                         ::testing::ValuesIn(KnownDogsFaults()), CaseName);

// A race saved again (of known dogs, so that the archive's rename is the save's only one): the
// archive rewritten without its earlier rows fails at each of its calls, and at the directory's
// flushes after it. Before the rename the archive is the old one, after it the new one; the
// database is the old one unless the last flush found the dogs' change made.
class ReplacingSaveFault : public StraceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ReplacingSaveFault, LeavesTheOldArchiveOrTheNewOneAndTheDatabaseWholeAtEveryCall) {
  FailEveryCall(strace_, GetParam(), {false, true, &kArchiveFlushes});
}

// One error of a write, whose cause only the alert's text tells apart.
std::vector<FaultCase> ReplacingFaults() {
  std::vector<FaultCase> cases = FaultTable(kReplacingCalls);
  std::erase_if(cases, [](const FaultCase& c) { return std::string_view(c.name) == "WriteEIO"; });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachCallOfTheArchivesRewrite, ReplacingSaveFault,
                         ::testing::ValuesIn(ReplacingFaults()), CaseName);

// ---- What stands in the save's way ------------------------------------------------------

// The race typed and saved; the save fails with `alert` and, once `at_the_alert` has looked, a
// key takes it away. The race is left unsaved at the exit.
void TypeTheRaceFailingToSave(PtyRun& run, const std::string& alert,
                              const std::function<void()>& at_the_alert) {
  if (!WaitForTheMenu(run)) return;
  run.Send(RaceKeys().Then(SaveDataKeys()).Xterm());
  if (!run.ReadUntil([&](const Terminal& t) { return t.Shows("Save failed.") && t.Shows(alert); },
                     kRunPatience)) {
    ADD_FAILURE() << "no alert saying " << alert;
    return;
  }
  at_the_alert();
  run.Send(KeyScript().Type(" ").Press(scan::kLeft).Enter().Type("y").Xterm());
  if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Save it to disk?"); },
                     kRunPatience)) {
    ADD_FAILURE() << "the exit did not offer to save the race";
    return;
  }
  run.Send(KeyScript().Type("n").Enter().Xterm());
}

void ExpectEndedNormally(const RunResult& run) {
  EXPECT_TRUE(run.Exited(0)) << run.DescribeStatus() << "\n" << run.errors;
  EXPECT_EQ(run.errors, "");
  ExpectTerminalRestored(run);
}

// A link at dogindex.tmp, left or planted, is removed as a name: the file it points to is never
// written, a dangling one never creates its target, and the save goes on normally.
TEST(SaveGuards, ALinkAtTheTemporaryIndexIsRemovedNeverFollowed) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
    testing_support::TempDir place, elsewhere;
    const fs::path directory = FreshDataDirectory(place);
    const fs::path victim = fs::canonical(elsewhere.path()) / "victim";
    const std::string victim_bytes = "the user's own file, not an index\n";
    if (!dangling) PutFile(victim, victim_bytes);
    fs::create_symlink(victim, directory / "dogindex.tmp");

    ExpectEndedNormally(RunPlainly(HANDICAPPER_PATH, directory, TypeTheRace));
    if (dangling) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << "created through the link";
    } else {
      EXPECT_EQ(FileBytes(victim), victim_bytes) << "written through the link";
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory / "DOGINDEX.DAT")));
    EXPECT_FALSE(HasFileIgnoringCase(directory, kDogIndexTempName));
    ExpectSavedRace(Before(), {FileBytes(directory / "DOGINFO.DAT"),
                               FileBytes(directory / "DOGINDEX.DAT")});
  }
}

// A directory at dogindex.tmp cannot be removed: the save fails, nothing is lost, and once the
// user has moved it away, saving again works.
TEST(SaveGuards, ADirectoryAtTheTemporaryIndexFailsTheSaveUntilItIsGone) {
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  fs::create_directory(directory / "dogindex.tmp");
  const auto at_the_alert = [&](const Terminal& terminal) {
    EXPECT_TRUE(terminal.Shows("DOGINDEX.TMP: a directory."));
    EXPECT_TRUE(FileBytes(directory / "DOGINFO.DAT") == Before().info);
    EXPECT_TRUE(FileBytes(directory / "DOGINDEX.DAT") == Before().index);
    fs::remove(directory / "dogindex.tmp");
  };
  ExpectEndedNormally(RunPlainly(HANDICAPPER_PATH, directory, [&](PtyRun& run) {
    TypeTheRaceSavingTwice(run, at_the_alert);
  }));
  ExpectSavedRace(Before(), {FileBytes(directory / "DOGINFO.DAT"),
                             FileBytes(directory / "DOGINDEX.DAT")});
  EXPECT_FALSE(HasFileIgnoringCase(directory, kDogIndexTempName));
}

// DOGINFO.DAT cut short of records the index names (the race's known dogs are still inside):
// the new dog would be appended at a record an old entry names. The save fails as a damaged
// database before anything is written.
TEST(SaveGuards, ADogInfoFileShorterThanTheIndexFailsTheSaveWithNothingWritten) {
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  const std::string info = Before().info.substr(0, 3000 * race::kDogEntryBytes);
  PutFile(directory / "DOGINFO.DAT", info);
  const auto unchanged = [&] {
    EXPECT_TRUE(FileBytes(directory / "DOGINFO.DAT") == info) << "DOGINFO.DAT changed";
    EXPECT_TRUE(FileBytes(directory / "DOGINDEX.DAT") == Before().index) << "DOGINDEX.DAT changed";
    EXPECT_FALSE(HasFileIgnoringCase(directory, kDogIndexTempName));
  };
  ExpectEndedNormally(RunPlainly(HANDICAPPER_PATH, directory, [&](PtyRun& run) {
    TypeTheRaceFailingToSave(run, "DOGINFO.DAT: damaged.", unchanged);
  }));
  unchanged();
}

// ---- One writer per data directory ------------------------------------------------------

struct Writers {
  const char* first;
  const char* second;
};

// While one program works in the directory a second one, of either kind, is refused before it
// changes anything, and the first one's work is whole.
TEST(OneWriter, ASecondProgramOnTheDataDirectoryIsRefused) {
  const Writers cases[] = {
      {HANDICAPPER_PATH, HANDICAPPER_PATH},
      {HANDICAPPER_PATH, RECORDBOOK_PATH},
      {RECORDBOOK_PATH, HANDICAPPER_PATH},
  };
  for (const Writers& writers : cases) {
    const std::string first = fs::path(writers.first).filename().string();
    const std::string second = fs::path(writers.second).filename().string();
    SCOPED_TRACE(second + " while " + first + " runs");
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    const std::string tkrec = FileBytes(directory / "TKREC.DAT");
    PtyRun holder(PtyRun::Setup{writers.first, {}, directory.string()});
    ASSERT_TRUE(holder.started());
    const bool is_handicapper = first == "handicapper";
    ASSERT_TRUE(holder.ReadUntil(
        [&](const Terminal& t) { return t.Shows(is_handicapper ? " Exit " : "Track code:"); },
        kRunPatience));

    const RunResult refused = RunPlainly(writers.second, directory, [](PtyRun&) {});
    EXPECT_TRUE(refused.Exited(1)) << refused.DescribeStatus();
    EXPECT_EQ(refused.errors, second + ": the data directory " + directory.string() +
                                  " is in use by another program (handicapper.lock)\n");
    ExpectTerminalRestored(refused);
    EXPECT_TRUE(FileBytes(directory / "DOGINFO.DAT") == Before().info);
    EXPECT_TRUE(FileBytes(directory / "DOGINDEX.DAT") == Before().index);
    EXPECT_TRUE(FileBytes(directory / "TKREC.DAT") == tkrec);

    if (is_handicapper) {
      holder.Send(RaceKeys().Then(SaveDataKeys()).Then(ExitKeys()).Xterm());
    } else {
      holder.Send("pl\x1b[21~n");  // a track, F10, and no change
    }
    ExpectEndedNormally(WaitForTheEnd(holder));
    if (is_handicapper) {
      ExpectSavedRace(Before(), {FileBytes(directory / "DOGINFO.DAT"),
                                 FileBytes(directory / "DOGINDEX.DAT")});
    }
  }
}

// The lock goes with a program that is killed: the next one starts as usual, with no lock file
// to clear.
TEST(OneWriter, AKilledProgramsLockGoesWithIt) {
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  {
    PtyRun killed(PtyRun::Setup{HANDICAPPER_PATH, {}, directory.string()});
    ASSERT_TRUE(killed.started());
    ASSERT_TRUE(WaitForTheMenu(killed));
    ASSERT_EQ(kill(killed.pid(), SIGKILL), 0);
    int status = 0;
    ASSERT_TRUE(killed.WaitForExit(status, kRunPatience));
  }
  ExpectEndedNormally(RunPlainly(RECORDBOOK_PATH, directory, [](PtyRun& run) {
    if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Track code:"); }, kRunPatience)) {
      ADD_FAILURE() << "recordbook never showed its form";
      return;
    }
    run.Send("pl\x1b[21~n");  // a track, F10, and no change
  }));
}

}  // namespace
