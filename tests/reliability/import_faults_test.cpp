// `handicapper import` of a card with known and new dogs into a database of a few thousand, with
// one of its writes, flushes, changes of owner or mode or its rename failed, or the program
// killed as it enters one: after each, and after the next program's recovery, DOGINFO.DAT and
// DOGINDEX.DAT are byte for byte the old files or byte for byte what a clean import makes, and
// the exit status says which. The card has more new dogs than a block of appended records, so
// that a block goes out while the card is still read, on a thread of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data_layout/data_layout.h"
#include "dogdb/dog_database.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "reliability/traced_run.h"

namespace {

using namespace reliability;

constexpr int kStoredDogs = 3000;
constexpr int kKnownFrom = 1000;  // the card's known dogs are records 1000 to 1209, side by side
constexpr int kKnownDogs = 210;
constexpr int kNewDogs = 8400;  // more than a block of 8192 appended records
constexpr int kDogsARace = 7;

std::string StoredName(int i) { return "OLD " + std::to_string(10000 + i).substr(1); }
std::string NewName(int i) { return "NEW " + std::to_string(100000 + i).substr(1); }

// The two files' bytes.
struct Database {
  std::string info, index;
  bool operator==(const Database&) const = default;
};

const Database& Before() {
  static const Database database = [] {
    Database made;
    std::vector<std::pair<std::string, int>> entries;
    std::array<std::uint8_t, kDogEntryBytes> image;
    for (int i = 0; i < kStoredDogs; ++i) {
      DogEntry dog = BlankDogEntry();
      dog.Name = StoredName(i);
      dog.Starts = std::to_string(i % 90 + 10);
      dog.Sire = "SIRE " + std::to_string(i);
      EncodeDogEntry(dog, image);
      made.info.append(image.begin(), image.end());
      entries.emplace_back(StoredName(i), i);
    }
    std::sort(entries.begin(), entries.end());
    std::array<std::uint8_t, dogdb::kDogIndexEntryBytes> entry;
    for (const auto& [name, record] : entries) {
      dogdb::EncodeDogIndexEntry({Text<17>(name), record}, entry);
      made.index.append(entry.begin(), entry.end());
    }
    return made;
  }();
  return database;
}

// Races of seven: the known dogs spread over the card, each saved with new starts.
const std::string& Card() {
  static const std::string card = [] {
    std::string rows = "race,date,time_code,race_number,track_code,distance,track_record,grade,"
                       "post,name,starts\n";
    int known = 0, fresh = 0;
    for (int race = 0; (known < kKnownDogs || fresh < kNewDogs); ++race) {
      for (int post = 1; post <= kDogsARace; ++post) {
        const bool is_known = known < kKnownDogs && (post == 1 || fresh >= kNewDogs);
        const std::string name =
            is_known ? StoredName(kKnownFrom + known++) : NewName(fresh++);
        rows += "R" + std::to_string(race + 1) + ",12/22/26,E,5,SO,1650,30.00,A," +
                std::to_string(post) + "," + name + ",42\n";
        if (known >= kKnownDogs && fresh >= kNewDogs) break;
      }
    }
    return rows;
  }();
  return card;
}

Database DatabaseIn(const fs::path& directory) {
  return {FileBytes(directory / "DOGINFO.DAT"), FileBytes(directory / "DOGINDEX.DAT")};
}

fs::path FreshDataDirectory(const testing_support::TempDir& place) {
  const fs::path directory = fs::canonical(place.path());
  if (!data_layout::LayOutDataDirectory(directory.string())) ADD_FAILURE() << "no data directory";
  PutFile(directory / "DOGINFO.DAT", Before().info);
  PutFile(directory / "DOGINDEX.DAT", Before().index);
  PutFile(directory / "card.csv", Card());
  return directory;
}

// The import, run as a user runs it from a shell; nothing is typed.
RunResult Import(const std::string& strace, const fs::path& directory, const Trace& trace,
                 const Fault& fault) {
  return RunTraced(strace, HANDICAPPER_PATH, directory, trace, fault, [](PtyRun&) {},
                   {"import", (directory / "card.csv").string(), "--dir", directory.string()});
}

// The most calls of `names` that any one thread made: strace counts each thread's own.
int MostCallsOfOneThread(const std::string& log, const std::string& names) {
  std::map<std::string, int> calls;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const std::string pid = line.substr(0, line.find(' '));
    if (!LoggedCalls(line, names).empty()) ++calls[pid];
  }
  int most = 0;
  for (const auto& [pid, count] : calls) most = std::max(most, count);
  return most;
}

// The calls of the import, on the files it makes them on.
const Calls kWrites{"pwrite64,write", {"DOGINFO.DAT", "dogindex.tmp", "changes.jnl"}};
const Calls kFlushes{"fsync,fdatasync,sync_file_range",
                     {"DOGINFO.DAT", "dogindex.tmp", "changes.jnl", "."}};
const Calls kOwners{"fchown", {"dogindex.tmp"}};
const Calls kModes{"fchmod", {"dogindex.tmp"}};
const Calls kRenames{"rename,renameat,renameat2", {}};
const RewriteCalls kImportCalls{kWrites, kFlushes, kOwners, kModes, kRenames};

class ImportFault : public StraceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ImportFault, LeavesTheOldDatabaseOrTheNewOneAndSaysWhich) {
  const FaultCase& fault_case = GetParam();
  const std::string calls = fault_case.calls->calls;

  testing_support::TempDir clean_place;
  const fs::path clean = FreshDataDirectory(clean_place);
  const RunResult reference =
      Import(strace_, clean, TraceIn(clean, *fault_case.calls), Fault::None());
  ASSERT_TRUE(reference.Exited(0)) << reference.DescribeStatus() << "\n" << reference.errors;
  const Database after = DatabaseIn(clean);
  ASSERT_EQ(after.info.size(), Before().info.size() + std::size_t{kNewDogs} * kDogEntryBytes);
  ASSERT_FALSE(after == Before());
  const int most = MostCallsOfOneThread(reference.log, calls);
  ASSERT_GT(most, 0) << reference.log;
  // The import's last flush is the directory's, after the rename.
  const int last_flush = MostCallsOfOneThread(reference.log, kFlushes.calls);

  for (int n = 1; n <= most; ++n) {
    const Fault fault = FaultAt(fault_case, n);
    SCOPED_TRACE(fault.Describe());
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    const RunResult run = Import(strace_, directory, TraceIn(directory, *fault_case.calls), fault);
    const std::vector<LoggedCall> logged = LoggedCalls(run.log, calls);
    const bool made = fault_case.calls == &kFlushes && n == last_flush;
    if (fault_case.kind == Fault::Kind::kKill) {
      ASSERT_TRUE(run.Killed()) << run.DescribeStatus() << "\n" << run.errors;
    } else {
      const bool fired = std::any_of(logged.begin(), logged.end(),
                                     [](const LoggedCall& call) { return call.injected; });
      ASSERT_TRUE(fired) << "the fault never fired; the log:\n" << run.log;
      // Only advice failed: the import is whole.
      const bool only_advice = std::all_of(logged.begin(), logged.end(), [](const LoggedCall& c) {
        return !c.injected || c.name == "sync_file_range";
      });
      const int status = made ? 6 : only_advice ? 0 : 1;
      EXPECT_TRUE(run.Exited(status)) << run.DescribeStatus() << "\n" << run.errors;
      EXPECT_EQ(DatabaseIn(directory) == after, status != 1)
          << "status " << status << " but the files are " << (status != 1 ? "old" : "new");
    }
    // The next program finds the old files or the new ones, whole, and nothing else.
    RunTheNextProgram(directory);
    const Database now = DatabaseIn(directory);
    EXPECT_TRUE(now == Before() || now == after)
        << "neither the old nor the new files: DOGINFO.DAT " << now.info.size() << " bytes";
    if (fault_case.kind == Fault::Kind::kKill) {
      EXPECT_TRUE(made ? now == after : now == Before()) << (made ? "not the new" : "not the old");
    }
    EXPECT_FALSE(HasFileIgnoringCase(directory, dogdb::kDogIndexTempName));
    EXPECT_FALSE(HasFileIgnoringCase(directory, "changes.jnl"));
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(EachCallOfTheImport, ImportFault,
                         ::testing::ValuesIn(FaultTable(kImportCalls)), CaseName);

}  // namespace
