// `handicapper import` of a card with known and new dogs into a database of a few thousand, with
// one of its writes, flushes, changes of owner or mode or its rename failed, or the program
// killed as it enters one: after each, and after the next program's recovery, DOGINFO.DAT and
// DOGINDEX.DAT are byte for byte the old files or byte for byte what a clean import makes, and
// the exit status says which. The card has more new dogs than a block of appended records, so
// that a block goes out while the card is still read, on a thread of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "data_layout/data_layout.h"
#include "dogdb/dog_database.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "reliability/stored_dogs.h"
#include "reliability/traced_run.h"

namespace {

using namespace reliability;

constexpr int kStoredDogs = 3000;
constexpr int kKnownFrom = 1000;  // the card's known dogs are records 1000 to 1209, side by side
constexpr int kKnownDogs = 210;
constexpr int kNewDogs = 8400;  // more than a block of 8192 appended records
constexpr int kDogsARace = 7;

std::string NewName(int i) { return "NEW " + std::to_string(100000 + i).substr(1); }

using Database = DogFiles;

const Database& Before() {
  static const Database database = StoredDogs(kStoredDogs);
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

Database DatabaseIn(const fs::path& directory) { return DogFilesIn(directory); }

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

// The names of the calls strace failed, from their lines marked (INJECTED): with several
// threads the mark may stand on the line where a call is "resumed".
std::vector<std::string> InjectedCalls(const std::string& log) {
  std::vector<std::string> names;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(INJECTED)") == std::string::npos) continue;
    const std::size_t resumed = line.find("<... ");
    const std::size_t from = resumed != std::string::npos ? resumed + 5
                                                          : line.find_first_not_of("0123456789 ");
    names.push_back(line.substr(from, line.find_first_of(" (", from) - from));
  }
  return names;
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
  ASSERT_EQ(after.info.size(), Before().info.size() + std::size_t{kNewDogs} * race::kDogEntryBytes);
  ASSERT_FALSE(after == Before());
  const int most = MostCallsOfOneThread(reference.log, calls);
  ASSERT_GT(most, 0) << reference.log;
  // The import's last flush is the directory's, after the rename.
  const int last_flush = MostCallsOfOneThread(reference.log, kFlushes.calls);

  for (int n = 1; n <= most; ++n) {
    if (!Tried(n, most)) continue;
    const Fault fault = FaultAt(fault_case, n);
    SCOPED_TRACE(fault.Describe());
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    const RunResult run = Import(strace_, directory, TraceIn(directory, *fault_case.calls), fault);
    const bool made = fault_case.calls == &kFlushes && n == last_flush;
    if (fault_case.kind == Fault::Kind::kKill) {
      ASSERT_TRUE(run.Killed()) << run.DescribeStatus() << "\n" << run.errors;
    } else {
      const std::vector<std::string> injected = InjectedCalls(run.log);
      ASSERT_FALSE(injected.empty()) << "the fault never fired; the log:\n" << run.log;
      // Only advice failed: the import is whole.
      const bool only_advice =
          std::all_of(injected.begin(), injected.end(),
                      [](const std::string& name) { return name == "sync_file_range"; });
      const int status = made ? 6 : only_advice ? 0 : 1;
      EXPECT_TRUE(run.Exited(status)) << run.DescribeStatus() << "\n" << run.errors;
      EXPECT_EQ(DatabaseIn(directory) == after, status != 1)
          << "status " << status << " but the files are " << (status != 1 ? "old" : "new");
    }
    // After a kill, the next program finds the old files or the new ones, whole. A failure
    // took the change back or finished it at once: there is nothing left to recover.
    if (fault_case.kind == Fault::Kind::kKill) RunTheNextProgram(directory);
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

// SIGINT, SIGTERM and SIGHUP at twenty points each, drawn over the time a clean import takes:
// each stops the import with status 128 + the signal (or finds it done), and the files are the
// old ones or the new ones at once, the journal gone, before any other program looks.
TEST(ImportSignals, EachEndingSignalLeavesTheOldDatabaseOrTheNewOne) {
  testing_support::TempDir clean_place;
  const fs::path clean = FreshDataDirectory(clean_place);
  const auto started = std::chrono::steady_clock::now();
  const RunResult reference = RunPlainly(HANDICAPPER_PATH, clean, [](PtyRun&) {},
                                         {"import", (clean / "card.csv").string(), "--dir",
                                          clean.string()});
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(reference.Exited(0)) << reference.DescribeStatus() << "\n" << reference.errors;
  const Database after = DatabaseIn(clean);

  std::mt19937 draws(23);
  std::uniform_int_distribution<long> at(0, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
  int stopped = 0;
  const int points = kSanitized ? 5 : 20;
  // One run of the import, ended by the signal at a point drawn over the clean run's time.
  auto run_to_the_signal = [&](int signal_number) {
    const std::chrono::microseconds delay(at(draws));
    SCOPED_TRACE("signal " + std::to_string(signal_number) + " after " +
                 std::to_string(delay.count()) + " us");
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    PtyRun run(PtyRun::Setup{HANDICAPPER_PATH,
                             {"import", (directory / "card.csv").string(), "--dir",
                              directory.string()},
                             directory.string()});
    ASSERT_TRUE(run.started());
    std::this_thread::sleep_for(delay);
    ASSERT_GT(run.pid(), 0);
    kill(run.pid(), signal_number);
    const RunResult result = WaitForTheEnd(run);
    ASSERT_TRUE(result.ended);
    // Before the program watches for it, or once it is done and going, a signal ends it at
    // once: it had changed nothing yet, or its change was made.
    const bool outside = WIFSIGNALED(result.status) && WTERMSIG(result.status) == signal_number;
    EXPECT_TRUE(result.Exited(128 + signal_number) || result.Exited(0) || outside)
        << result.DescribeStatus() << "\n" << result.errors;
    stopped += result.Exited(128 + signal_number);
    const Database now = DatabaseIn(directory);
    EXPECT_TRUE(now == Before() || now == after) << "neither old nor new";
    EXPECT_TRUE(!result.Exited(0) || now == after) << "done, yet not new";
    EXPECT_FALSE(HasFileIgnoringCase(directory, "changes.jnl"));
    EXPECT_FALSE(HasFileIgnoringCase(directory, dogdb::kDogIndexTempName));
  };
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const int signal_number : signals) {
    for (int point = 0; point < points; ++point) {
      run_to_the_signal(signal_number);
      if (HasFatalFailure()) return;
    }
  }
  // How much of a run the program spends starting and ending moves with the machine's load: more
  // points, of every signal in turn, until enough of them came while the import ran.
  for (int more = 0; stopped <= points / 2 && more < 2 * points; ++more) {
    run_to_the_signal(signals[more % 3]);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(stopped, points / 2) << "too few signals came while the import ran";
}

// ---- The lock ------------------------------------------------------------------------------

// A run of the real program as another user (nobody), its standard error caught.
struct AsNobody {
  int status = -1;
  std::string errors;
};

AsNobody RunAsNobody(const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(126);
  }
  close(pipe_ends[1]);
  AsNobody run;
  char bytes[4096];
  for (ssize_t n; (n = read(pipe_ends[0], bytes, sizeof bytes)) > 0;) {
    run.errors.append(bytes, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  waitpid(child, &run.status, 0);
  return run;
}

// Root's first import leaves handicapper.lock as its umask made it, 0600. Another user, who may
// write in the directory but not open that file, is refused, never run without the lock.
TEST(ImportLock, ALockFileTheUserCannotOpenRefusesTheSecondImport) {
  if (geteuid() != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") FAIL() << "CI runs the tests as root";
    GTEST_SKIP() << "a lock file another user cannot open needs root to make";
  }
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  fs::permissions(directory, fs::perms::all);
  fs::permissions(place.path(), fs::perms::all);
  const mode_t umask_before = umask(077);
  const RunResult first = RunPlainly(HANDICAPPER_PATH, directory, [](PtyRun&) {},
                                     {"import", (directory / "card.csv").string(), "--dir",
                                      directory.string()});
  umask(umask_before);
  ASSERT_TRUE(first.Exited(0)) << first.DescribeStatus() << "\n" << first.errors;
  ASSERT_EQ(fs::status(directory / "handicapper.lock").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  const Database after_first = DatabaseIn(directory);
  for (const char* name : {"DOGINFO.DAT", "DOGINDEX.DAT", "card.csv"}) {
    fs::permissions(directory / name, fs::perms::all);
  }

  const AsNobody second = RunAsNobody(
      {HANDICAPPER_PATH, "import", (directory / "card.csv").string(), "--dir", directory.string()});
  ASSERT_TRUE(WIFEXITED(second.status)) << second.status;
  EXPECT_EQ(WEXITSTATUS(second.status), 1) << second.errors;
  EXPECT_EQ(second.errors, "handicapper: the lock file " + directory.string() +
                               "/handicapper.lock cannot be opened: permission denied\n");
  EXPECT_TRUE(DatabaseIn(directory) == after_first);
}

// A directory without the dog files gets no lock file from an import or an export.
TEST(ImportLock, NoLockFileIsMadeWhereTheDogFilesAreNot) {
  testing_support::TempDir place;
  const fs::path directory = fs::canonical(place.path());
  PutFile(directory / "card.csv", Card());
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"import", (directory / "card.csv").string()},
        std::vector<std::string>{"export", "/dev/null"}}) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.end(), {"--dir", directory.string()});
    const RunResult run = RunPlainly(HANDICAPPER_PATH, directory, [](PtyRun&) {}, arguments);
    EXPECT_TRUE(run.Exited(1)) << run.DescribeStatus() << "\n" << run.errors;
    EXPECT_FALSE(fs::exists(directory / "handicapper.lock"));
  }
}

// ---- Out of memory -------------------------------------------------------------------------

// predict and import of a card larger than the memory the program may have: one line and
// status 1, and the database as it was, never an abort.
TEST(OutOfMemory, IsOneLineAndStatusOneWithNothingChanged) {
  // The sanitizer stops a program whose allocation fails.
  if (kSanitized) GTEST_SKIP() << "the sanitizer build ends a failed allocation itself";
  testing_support::TempDir place;
  const fs::path directory = FreshDataDirectory(place);
  // Some 40 MB, read into memory whole before a row is parsed.
  std::string card = Card();
  const std::string races = card.substr(card.find('\n') + 1);
  while (card.size() < (std::size_t{40} << 20)) card += races;
  PutFile(directory / "card.csv", card);
  for (const char* command : {"predict", "import"}) {
    SCOPED_TRACE(command);
    const pid_t child = fork();
    if (child == 0) {
      const rlimit memory{32 << 20, 32 << 20};
      setrlimit(RLIMIT_DATA, &memory);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      const int err = open((directory / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, STDERR_FILENO);
      execl(HANDICAPPER_PATH, HANDICAPPER_PATH, command, (directory / "card.csv").c_str(), "--dir",
            directory.c_str(), static_cast<char*>(nullptr));
      _exit(126);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(FileBytes(directory / "err.txt"), "handicapper: out of memory; nothing was changed\n");
    EXPECT_TRUE(DatabaseIn(directory) == Before());
    EXPECT_FALSE(HasFileIgnoringCase(directory, "changes.jnl"));
  }
}

}  // namespace
