// A power cut at every call of an import's change of the dog files, on an ext4 file system of its
// own (a loop-mounted image): the import is held at the call, before it runs, and the image is
// copied as the device has it then; what had not reached the device is lost, as in a power cut.
// The copy, mounted (its journal replayed) and opened by the next program, holds the old files
// or the new ones, byte for byte. A record whose write-back reached the device in part (its
// first sector new, the rest old) comes back whole. Needs root and loop devices: elsewhere the
// test is skipped, except under CI, where it must run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data_layout/data_layout.h"
#include "dogdb/dog_database.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "reliability/stored_dogs.h"
#include "reliability/traced_run.h"

namespace {

using namespace reliability;

constexpr int kStoredDogs = 2000;
constexpr int kKnownFrom = 500;  // the card's known dogs: records 500 to 569
constexpr int kKnownDogs = 70;
constexpr int kNewDogs = 140;

using Database = DogFiles;

const Database& Before() {
  static const Database database = StoredDogs(kStoredDogs);
  return database;
}

std::string Card() {
  std::string rows =
      "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,starts\n";
  for (int race = 0; race < (kKnownDogs + kNewDogs) / 3; ++race) {
    const std::string names[] = {StoredName(kKnownFrom + race), "NEW " + std::to_string(2 * race),
                                 "NEW " + std::to_string(2 * race + 1)};
    for (int post = 1; post <= 3; ++post) {
      rows.append("R").append(std::to_string(race + 1)).append(",12/22/26,E,5,SO,1650,30.00,A,");
      rows.append(std::to_string(post)).append(",").append(names[post - 1]).append(",42\n");
    }
  }
  return rows;
}

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A loop-mounted ext4 file system in a file, gone with the object.
class Mounted {
 public:
  Mounted(const fs::path& image, const fs::path& at) : at_(at) {
    fs::create_directories(at);
    mounted_ = Shell("mount -o loop " + image.string() + " " + at.string()) == 0;
  }
  ~Mounted() {
    if (mounted_) Shell("umount " + at_.string());
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// The process strace runs, once it is there: the one whose parent it is.
pid_t TracedChild(pid_t strace) {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream fields(line.substr(after_name + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == strace) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

// The system call a thread is held in, by strace, at its entry: its number, or -1 while it
// runs. Held long, it is the call strace delays.
long ThreadHeldIn(const fs::path& task) {
  std::ifstream stat(task / "stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t after_name = line.rfind(')');
  if (after_name == std::string::npos || after_name + 2 >= line.size() ||
      line[after_name + 2] != 't') {
    return -1;
  }
  std::ifstream call(task / "syscall");
  long number = -1;
  call >> number;
  return number;
}

// The call one of the process's threads is held in (the one asked for, if any is), or -1: which
// thread makes a call of the commit can follow how the work fell among the threads.
long HeldIn(pid_t pid, long wanted) {
  long held = -1;
  std::error_code error;
  for (const fs::directory_entry& task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const long number = ThreadHeldIn(task.path());
    if (number == wanted) return number;
    if (number != -1) held = number;
  }
  return held;
}

long SyscallNumber(const std::string& name) {
  const std::map<std::string, long> numbers = {
      {"pwrite64", SYS_pwrite64}, {"fsync", SYS_fsync},   {"fdatasync", SYS_fdatasync},
      {"fchown", SYS_fchown},     {"fchmod", SYS_fchmod}, {"rename", SYS_rename},
      {"unlink", SYS_unlink},     {"ftruncate", SYS_ftruncate}};
  return numbers.at(name);
}

Database DatabaseIn(const fs::path& directory) { return DogFilesIn(directory); }

const char kChangingCalls[] = "pwrite64,fsync,fdatasync,fchown,fchmod,rename,unlink,ftruncate";
const Calls kChanges{kChangingCalls,
                     {"DOGINFO.DAT", "DOGINDEX.DAT", "dogindex.tmp", "changes.jnl", "."}};

class PowerCut : public StraceTest {
 protected:
  void SetUp() override {
    StraceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    image_ = place_.path() / "disk.img";
    const bool can = geteuid() == 0 && Shell("truncate -s 64M " + image_.string()) == 0 &&
                     Shell("mkfs.ext4 -q -F " + image_.string()) == 0;
    if (can) disk_ = std::make_unique<Mounted>(image_, place_.path() / "disk");
    if (disk_ && disk_->mounted()) return;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") {
      FAIL() << "the power-cut test needs root and a loop device, which CI has";
    }
    GTEST_SKIP() << "no loop-mounted file system here (it needs root and loop devices): the "
                    "power-cut test is skipped";
  }

  // A data directory of its own on the disk, on the device before the import starts.
  fs::path Lay(const std::string& name) {
    const fs::path directory = place_.path() / "disk" / name;
    fs::create_directory(directory);
    EXPECT_TRUE(data_layout::LayOutDataDirectory(directory.string()));
    PutFile(directory / "DOGINFO.DAT", Before().info);
    PutFile(directory / "DOGINDEX.DAT", Before().index);
    PutFile(directory / "card.csv", Card());
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    syncfs(fd);
    close(fd);
    return directory;
  }

  std::vector<std::string> ImportArguments(const fs::path& directory) const {
    return {"import", (directory / "card.csv").string(), "--dir", directory.string()};
  }

  // A clean import, traced: its log, and the files it makes.
  struct Clean {
    RunResult run;
    Database after;
  };
  Clean ImportCleanly() {
    const fs::path clean = Lay("clean");
    Clean done{RunTraced(strace_, HANDICAPPER_PATH, clean, TraceIn(clean, kChanges),
                         Fault::None(), [](PtyRun&) {}, ImportArguments(clean)),
               {}};
    EXPECT_TRUE(done.run.Exited(0)) << done.run.DescribeStatus() << "\n" << done.run.errors;
    done.after = DatabaseIn(clean);
    EXPECT_FALSE(done.after == Before());
    return done;
  }

  // The disk as the device has it with the import held before its `when`th call of `syscall`
  // (strace counts each system call apart): the copy of the image, mounted, and its copy of the
  // data directory, with `before_opening` done to it, opened by the next program.
  Database CutAt(const std::string& name, const Calls& calls, const std::string& syscall,
                 int when, const std::function<void(const fs::path&)>& before_opening) {
    const fs::path directory = Lay(name);
    const Trace trace = TraceIn(directory, calls);
    std::vector<std::string> arguments = {"-f", "-o", (place_.path() / (name + ".log")).string(),
                                          "-e", "trace=" + trace.calls};
    for (const std::string& path : trace.paths) arguments.insert(arguments.end(), {"-P", path});
    // Held as it enters the call, for longer than the test takes: killed there, it never runs.
    arguments.insert(arguments.end(), {"-e",
                                       "inject=" + syscall + ":delay_enter=60000000:when=" +
                                           std::to_string(when),
                                       "--", HANDICAPPER_PATH});
    const std::vector<std::string> import = ImportArguments(directory);
    arguments.insert(arguments.end(), import.begin(), import.end());
    PtyRun run(PtyRun::Setup{strace_, arguments, directory.string()});
    EXPECT_TRUE(run.started());
    // Held in the call for a third of a second on end: the delayed one, not one passing by.
    pid_t child = 0;
    int held = 0;
    const auto give_up = std::chrono::steady_clock::now() + kRunPatience;
    while (std::chrono::steady_clock::now() < give_up && held < 30) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (child == 0) child = TracedChild(run.pid());
      held = child != 0 && HeldIn(child, SyscallNumber(syscall)) == SyscallNumber(syscall)
                 ? held + 1
                 : 0;
    }
    EXPECT_EQ(held, 30) << "the import was never held at the call (" << child << " in "
                        << (child != 0 ? HeldIn(child, SyscallNumber(syscall)) : -2) << ")";
    const fs::path copy = place_.path() / (name + ".img");
    fs::copy_file(image_, copy);
    // strace sleeps out its delay before it looks again: it goes too.
    if (child > 0) kill(child, SIGKILL);
    if (run.pid() > 0) kill(run.pid(), SIGKILL);
    WaitForTheEnd(run);

    Database now;
    {
      const Mounted after_the_cut(copy, place_.path() / (name + ".mnt"));
      EXPECT_TRUE(after_the_cut.mounted());
      const fs::path found = place_.path() / (name + ".mnt") / name;
      before_opening(found);
      RunTheNextProgram(found);
      now = DatabaseIn(found);
      EXPECT_FALSE(HasFileIgnoringCase(found, "changes.jnl"));
      EXPECT_FALSE(HasFileIgnoringCase(found, dogdb::kDogIndexTempName));
    }
    fs::remove(copy);
    return now;
  }

  testing_support::TempDir place_;
  fs::path image_;
  std::unique_ptr<Mounted> disk_;
};

TEST_F(PowerCut, AtEveryCallOfTheImportLeavesTheOldFilesOrTheNew) {
  const Clean clean = ImportCleanly();
  ASSERT_FALSE(HasFailure());
  const Database& after = clean.after;
  const RunResult& reference = clean.run;
  const std::vector<std::string> targets =
      Targets(reference.log, kChangingCalls, place_.path() / "disk" / "clean");
  ASSERT_GT(targets.size(), 8u) << reference.log;
  // strace counts each thread's calls of each system call apart.
  const std::vector<LoggedCall> calls = LoggedCalls(reference.log, kChangingCalls);
  std::map<std::pair<std::string, std::string>, int> of_its_kind;
  bool made = false;
  for (std::size_t n = 1; n <= targets.size(); ++n) {
    SCOPED_TRACE("power cut before call " + std::to_string(n) + ": " + targets[n - 1]);
    const std::string syscall = calls[n - 1].name;
    const int when = ++of_its_kind[{calls[n - 1].thread, syscall}];
    if (!Tried(static_cast<int>(n), static_cast<int>(targets.size()))) continue;
    const Database now =
        CutAt("cut" + std::to_string(n), kChanges, syscall, when, [](const fs::path&) {});
    ASSERT_TRUE(now == Before() || now == after) << "neither the old files nor the new";
    ASSERT_TRUE(!made || now == after) << "made, then lost";
    made = now == after;
  }
  EXPECT_TRUE(made) << "never the new files, even before the last call";
}

// Held before the write over the known dogs' records; then, on the copy, the first sector of
// that write is there as though it alone had reached the device.
TEST_F(PowerCut, ARecordHalfWrittenAtThePowerCutComesBackWhole) {
  const Clean clean = ImportCleanly();
  ASSERT_FALSE(HasFailure());
  const Database& after = clean.after;
  const RunResult& reference = clean.run;
  const std::size_t first = std::size_t{kKnownFrom} * race::kDogEntryBytes;
  // The write at the first known dog's record, the only one at that offset.
  int when = 0, number = 0;
  std::istringstream lines(reference.log);
  for (std::string line; std::getline(lines, line);) {
    if (LoggedCalls(line, "pwrite64").empty()) continue;
    ++number;
    if (line.find("DOGINFO.DAT") != std::string::npos &&
        line.find(", " + std::to_string(first) + ") = ") != std::string::npos) {
      when = number;
    }
  }
  ASSERT_GT(when, 0) << reference.log;
  const std::size_t sector_end = (first / 512 + 1) * 512;
  const Database now = CutAt("torn", kChanges, "pwrite64", when, [&](const fs::path& directory) {
    std::fstream info(directory / "DOGINFO.DAT", std::ios::in | std::ios::out | std::ios::binary);
    info.seekp(static_cast<std::streamoff>(first));
    info.write(after.info.data() + first, static_cast<std::streamsize>(sector_end - first));
    ASSERT_TRUE(info.good());
  });
  EXPECT_TRUE(now == Before()) << "the torn record was not made whole again";
}

}  // namespace
