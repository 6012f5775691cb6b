// Record files: case-insensitive names, positions, counts and the run-time errors of failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "files/data_directory_lock.h"
#include "files/file_replacement.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "files/runtime_error.h"
#include "support/temp_dir.h"
#include "support/run_time_error.h"

namespace {

using files::DataDirectory;
using files::PosixFileSystem;
using files::RecordFile;
using files::RuntimeError;

// Makes or truncates the file and fills it with size copies of fill. The stream is a temporary, so
// it is flushed and closed by the end of the statement, and the size is right for the next line of
// a test. A failed open is not reported here.
void WriteBytes(const std::filesystem::path& path, std::size_t size, char fill = 'x') {
  std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

using testing_support::ErrorOf;

// Member order matters: files is built from fs and dir, so both are declared before it, and being
// destroyed in reverse order they also outlive it.
class RecordFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  PosixFileSystem fs;
  DataDirectory files{fs, dir.path()};
};

// The directory holds only the upper-case TKREC.DAT, so each lookup in another case has to find it
// by comparing names, and ActualName gives back the spelling on disk, not the one asked for.
TEST_F(RecordFileTest, NamesMatchWithoutRegardToCaseAndNewFilesAreLowerCase) {
  WriteBytes(dir.path() / "TKREC.DAT", 78);
  EXPECT_EQ(files.ActualName("tkrec.dat"), "TKREC.DAT");
  EXPECT_TRUE(files.CanOpen("TkRec.Dat"));
  EXPECT_FALSE(files.CanOpen("DOGINFO.DAT"));

  // Nothing in the directory matches this name in any case, so Create is free to choose the
  // spelling and lower-cases it.
  RecordFile created(files, "DOGINFO.DAT", 565);
  created.Create();
  created.Close();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "doginfo.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DOGINFO.DAT"));
}

// The two names differ only in case, and the sizes tell which one was opened: 44 bytes are two
// records of 22, while the upper-case file would count one.
TEST_F(RecordFileTest, ExactNameWinsOverACaseInsensitiveMatch) {
  WriteBytes(dir.path() / "DOGINDEX.DAT", 22);
  WriteBytes(dir.path() / "dogindex.dat", 44);
  RecordFile file(files, "dogindex.dat", 22);
  file.Open();
  EXPECT_EQ(file.Count(), 2);
}

TEST_F(RecordFileTest, RenameReplacesTheExistingFileUnderItsActualName) {
  WriteBytes(dir.path() / "DOGINDEX.DAT", 22, 'o');
  WriteBytes(dir.path() / "dogindex.tmp", 44, 'n');
  files.Rename("dogindex.tmp", "DOGINDEX.DAT");
  files.Sync();
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "DOGINDEX.DAT"), 44u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "dogindex.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "dogindex.tmp"));
}

// Positions count records, not bytes, and one call may cover several records. With records of 4
// bytes, the 8 bytes written at 0 fill records 0 and 1, the write at 1 replaces bytes 4 to 7, and
// the write at 2 starts exactly at the end and extends the file to 12 bytes, or three records.
TEST_F(RecordFileTest, ReadsAndWritesRecordsAtPositions) {
  RecordFile file(files, "data.dat", 4);
  file.Create();
  const std::vector<std::uint8_t> two = {'a', 'a', 'a', 'a', 'b', 'b', 'b', 'b'};
  file.Write(0, two);
  const std::vector<std::uint8_t> c = {'c', 'c', 'c', 'c'};
  file.Write(1, c);   // overwrite
  file.Write(2, c);   // append at the end
  EXPECT_EQ(file.Count(), 3);
  std::vector<std::uint8_t> back(8);
  // The length of the buffer sets how much is read: 8 bytes from position 1 are records 1 and 2,
  // both written with 'c'.
  file.Read(1, back);
  EXPECT_EQ(std::string(back.begin(), back.end()), "cccccccc");
  file.Flush();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

// 63 records of 78 bytes take 4914 of the 4991 bytes; the 77 left over are one short of a 64th
// record and are not counted.
TEST_F(RecordFileTest, CountIgnoresATrailingPartialRecord) {
  WriteBytes(dir.path() / "short.dat", 4991);
  RecordFile file(files, "short.dat", 78);
  file.Open();
  EXPECT_EQ(file.Count(), 63);
}

// ErrorOf runs the code and gives the number of the run-time error it raised, and through the
// second argument the file name the error carries.
TEST_F(RecordFileTest, FailuresAreRunTimeErrorsWithTheFilesName) {
  WriteBytes(dir.path() / "TKREC.DAT", 4991);
  std::string name;
  EXPECT_EQ(ErrorOf(
                [&] {
                  RecordFile file(files, "TKREC.DAT", 78);
                  file.Open();
                  std::vector<std::uint8_t> record(78);
                  file.Read(63, record);  // the 64th record is one byte short
                },
                &name),
            100);
  EXPECT_EQ(name, "TKREC.DAT");

  // Position 64 would start at byte 4992, beyond the 4991 bytes there are. The refusal carries
  // 100, the number of a read error, although the call is a write.
  EXPECT_EQ(ErrorOf([&] {
              RecordFile file(files, "TKREC.DAT", 78);
              file.Open();
              std::vector<std::uint8_t> record(78);
              file.Write(64, record);  // past the end: a damaged index never grows a file
            }),
            100);

  EXPECT_EQ(ErrorOf([&] {
              RecordFile file(files, "MISSING.DAT", 78);
              file.Open();
            }),
            2);

  // The file exists but was never opened, so this is 103, file not open, and not 2.
  EXPECT_EQ(ErrorOf([&] {
              RecordFile file(files, "TKREC.DAT", 78);
              file.Count();
            }),
            103);

  EXPECT_EQ(ErrorOf([&] { files.Delete("MISSING.DAT"); }), 2);
  // The target exists, so the 2 can only come from the missing source.
  EXPECT_EQ(ErrorOf([&] { files.Rename("MISSING.DAT", "TKREC.DAT"); }), 2);
}

// On Linux /dev/full opens normally and fails each write with ENOSPC, so the error comes from the
// write path and not from Open. The name reported is the one given to RecordFile, without the
// directory.
TEST(RecordFileDevice, AWriteToAFullDeviceIsDiskWriteError) {
  PosixFileSystem fs;
  DataDirectory dev(fs, "/dev");
  std::string name;
  const int number = ErrorOf(
      [&] {
        RecordFile file(dev, "full", 4);
        file.Open();
        const std::vector<std::uint8_t> record = {1, 2, 3, 4};
        file.Write(0, record);
      },
      &name);
  EXPECT_EQ(number, 101);
  EXPECT_EQ(name, "full");
}

// The number depends on the operation as well as on errno: EIO alone gives 100 for a read, 101 for
// a write or flush and 162 for a rename. The text depends on the number only, so rows that share a
// number share a text.
TEST(RuntimeErrors, NumbersAndTextsFollowTheOneTable) {
  struct Case {
    int errno_value;
    files::Operation operation;
    int number;
    const char* text;
  };
  using files::Operation;
  const Case cases[] = {
      {ENOENT, Operation::kOpen, 2, "file not found"},
      {ENOTDIR, Operation::kOpen, 3, "path not found"},
      {ELOOP, Operation::kOpen, 3, "path not found"},
      {EMFILE, Operation::kOpen, 4, "too many open files"},
      {EACCES, Operation::kOpen, 5, "file access denied"},
      {EROFS, Operation::kWrite, 5, "file access denied"},
      {EIO, Operation::kRead, 100, "disk read error"},
      {EIO, Operation::kWrite, 101, "disk write error"},
      {EIO, Operation::kFlush, 101, "disk write error"},
      {ENOSPC, Operation::kWrite, 101, "disk write error"},
      {EDQUOT, Operation::kRename, 101, "disk write error"},
      {EBADF, Operation::kRead, 103, "file not open"},
      {EIO, Operation::kRename, 162, "hardware failure"},
      {EXDEV, Operation::kRename, 162, "hardware failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(files::RuntimeErrorNumber(c.errno_value, c.operation), c.number);
    EXPECT_STREQ(files::RuntimeErrorText(c.number), c.text);
  }
  EXPECT_STREQ(RuntimeError(101, "DOGINDEX.DAT").what(),
               "Runtime error 101: disk write error (DOGINDEX.DAT)");
}

// RunProgram turns a RuntimeError that leaves the program's body into an exit status equal to its
// number, with the message on standard error. The headless backend counts restores, so the test
// can see that the terminal was given back.
TEST(RunProgram, ARunTimeErrorRestoresTheTerminalReportsAndReturnsItsNumber) {
  platform::HeadlessBackend backend;
  platform::Console console(backend);
  PosixFileSystem fs;
  DataDirectory files(fs, ".");
  platform::Platform machine{console, files};
  ::testing::internal::CaptureStderr();
  const int status =
      platform::RunProgram(machine, []() -> int { throw RuntimeError(100, "TKREC.DAT"); });
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 100);
  EXPECT_EQ(report, "Runtime error 100: disk read error (TKREC.DAT)\n");
  EXPECT_EQ(backend.restores(), 1);

  // A normal end restores the terminal too. The count runs on from the failed run with the same
  // backend, hence 2.
  EXPECT_EQ(platform::RunProgram(machine, [] { return 0; }), 0);
  EXPECT_EQ(backend.restores(), 2);
}

}  // namespace

// ---- Files created new, replaced files, the directory's lock -----------------------------

namespace {

namespace fs = std::filesystem;

// Fails every call of one kind with a chosen errno.
class RefusingFileSystem : public PosixFileSystem {
 public:
  // Zero passes the call on to the real file system; any other value is the errno that kind of
  // call fails with. A test may change them between calls.
  int open_errno = 0, sync_errno = 0, lock_errno = 0, chown_errno = 0;
  // Replaces the real check altogether, so the answer does not depend on the rights of the user
  // running the tests.
  bool directory_writable = true;
  bool DirectoryWritable(const std::string&) override { return directory_writable; }
  int FChown(int fd, uid_t owner, gid_t group) override {
    if (chown_errno != 0) return Refuse(chown_errno);
    return PosixFileSystem::FChown(fd, owner, group);
  }
  int Open(const std::string& path, int flags, int mode) override {
    if (open_errno != 0) return Refuse(open_errno);
    return PosixFileSystem::Open(path, flags, mode);
  }
  int SyncDirectory(const std::string& path) override {
    if (sync_errno != 0) return Refuse(sync_errno);
    return PosixFileSystem::SyncDirectory(path);
  }
  int LockExclusive(int fd) override {
    if (lock_errno != 0) return Refuse(lock_errno);
    return PosixFileSystem::LockExclusive(fd);
  }

 private:
  // Fails the way a system call does, with -1 returned and the reason in errno, so callers take
  // their ordinary error path.
  static int Refuse(int error) {
    errno = error;
    return -1;
  }
};

// A file that cannot be opened reads as an empty string, so compare with text that is not empty if
// a missing file must fail the test.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Two leftovers are tried: a link to an existing file, which following it would overwrite, and a
// dangling one, which following it would bring into being. Both targets lie in another directory
// and are checked after the loop.
TEST_F(RecordFileTest, CreateRemovesALeftoverLinkAndNeverWritesWhereItPoints) {
  testing_support::TempDir elsewhere;
  // Before :: only namespaces and types are looked up, so fs:: means std::filesystem here although
  // the fixture has a member called fs.
  const fs::path victim = elsewhere.path() / "victim";
  const fs::path missing = elsewhere.path() / "missing";
  WriteBytes(victim, 10, 'v');
  for (const fs::path& target : {victim, missing}) {
    SCOPED_TRACE(target.filename().string());
    fs::create_symlink(target, dir.path() / "dogindex.tmp");
    RecordFile temp(files, "dogindex.tmp", 22);
    temp.Create();
    const std::vector<std::uint8_t> entry(22, 'n');
    temp.Write(0, entry);
    temp.Close();
    // symlink_status looks at the name itself; plain status would follow a link that was still
    // there and report its target as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "dogindex.tmp")));
    EXPECT_EQ(fs::file_size(dir.path() / "dogindex.tmp"), 22u);
    // Clears the name for the next round, since create_symlink fails where something already
    // exists.
    fs::remove(dir.path() / "dogindex.tmp");
  }
  EXPECT_EQ(Contents(victim), std::string(10, 'v'));
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
}

// The file inside keeps the directory from being empty, and its survival shows that Create did not
// clear the way by deleting what was there.
TEST_F(RecordFileTest, CreateOverADirectoryIsAnErrorAndLeavesIt) {
  fs::create_directory(dir.path() / "dogindex.tmp");
  WriteBytes(dir.path() / "dogindex.tmp" / "inside", 3);
  std::string name;
  EXPECT_EQ(ErrorOf(
                [&] {
                  RecordFile temp(files, "dogindex.tmp", 22);
                  temp.Create();
                },
                &name),
            5);
  EXPECT_EQ(name, "dogindex.tmp");
  EXPECT_TRUE(fs::exists(dir.path() / "dogindex.tmp" / "inside"));
}

TEST_F(RecordFileTest, AReplacementKeepsTheOldFilesModeAndLeavesNoTemporaryFileOnFailure) {
  WriteBytes(dir.path() / "TKREC.DAT", 78, 'o');
  // Owner read and write only, a mode a newly created file would not usually have, so finding it
  // on the new file means it was carried over.
  fs::permissions(dir.path() / "TKREC.DAT", fs::perms::owner_read | fs::perms::owner_write);
  {
    RecordFile old(files, "tkrec.dat", 78);
    old.Open(RecordFile::Access::kRead);
    files::FileReplacement replacement(files, "tkrec.tmp", "tkrec.dat", 78);
    const std::vector<std::uint8_t> record(78, 'n');
    replacement.file().Write(0, record);
    // The old file is handed over still open because the replacement takes its mode from it before
    // the rename. The new contents then appear under the actual name, TKREC.DAT, and neither
    // tkrec.tmp nor a lower-case tkrec.dat remains.
    replacement.PutInPlace(old);
  }
  EXPECT_EQ(Contents(dir.path() / "TKREC.DAT"), std::string(78, 'n'));
  EXPECT_EQ(fs::status(dir.path() / "TKREC.DAT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(dir.path() / "tkrec.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "tkrec.dat"));

  // Given up before the rename: the old file as it was, no temporary file.
  {
    // Without a call to PutInPlace, the end of the block gives the replacement up: its destructor
    // removes the temporary file and the data file is never touched.
    files::FileReplacement replacement(files, "tkrec.tmp", "tkrec.dat", 78);
    const std::vector<std::uint8_t> record(78, 'x');
    replacement.file().Write(0, record);
  }
  EXPECT_EQ(Contents(dir.path() / "TKREC.DAT"), std::string(78, 'n'));
  EXPECT_FALSE(fs::exists(dir.path() / "tkrec.tmp"));
}

// Only the superuser may give a file away: a refused owner keeps the saver's, and the mode is
// kept all the same. Any other failure is an error.
TEST(KeepModeAndOwner, ARefusedOwnerIsNoErrorButAnyOtherFailureIs) {
  testing_support::TempDir dir;
  RefusingFileSystem fs;
  DataDirectory files(fs, dir.path().string());
  WriteBytes(dir.path() / "old.dat", 4);
  std::filesystem::permissions(dir.path() / "old.dat", std::filesystem::perms::owner_read);
  // Each pair is the errno of the refused FChown and the error number expected, 0 standing for no
  // error. EPERM is tolerated; EIO comes out as 162.
  for (const auto& [error, number] : {std::pair{EPERM, 0}, std::pair{EIO, 162}}) {
    SCOPED_TRACE(error);
    fs.chown_errno = error;
    RecordFile old(files, "old.dat", 4);
    old.Open(RecordFile::Access::kRead);
    RecordFile fresh(files, "new.dat", 4);
    // In the second round new.dat is still there from the first, with the read-only mode it was
    // given, and Create has to replace it.
    fresh.Create();
    EXPECT_EQ(ErrorOf([&] { fresh.KeepModeAndOwnerOf(old); }), number);
    fresh.Close();
    if (number == 0) {
      EXPECT_EQ(std::filesystem::status(dir.path() / "new.dat").permissions(),
                std::filesystem::perms::owner_read);
    }
  }
}

TEST(KeepModeAndOwner, TheOwnerAndGroupGoOverWhereTheProgramMaySetThem) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another owner";
  testing_support::TempDir dir;
  PosixFileSystem fs;
  DataDirectory files(fs, dir.path().string());
  WriteBytes(dir.path() / "old.dat", 4);
  // A file made by the superuser belongs to user 0, so these ids can show up on new.dat only by
  // being copied from the old file.
  ASSERT_EQ(chown((dir.path() / "old.dat").c_str(), 4321, 8765), 0);
  RecordFile old(files, "old.dat", 4);
  old.Open(RecordFile::Access::kRead);
  RecordFile fresh(files, "new.dat", 4);
  fresh.Create();
  fresh.KeepModeAndOwnerOf(old);
  fresh.Close();
  struct stat status {};
  ASSERT_EQ(stat((dir.path() / "new.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
}

// EINVAL is how fsync says that the object does not support flushing, so Sync lets it pass. EIO
// means that a flush was tried and failed, and becomes 101 like a failed file flush.
TEST(DataDirectorySync, AFileSystemThatCannotFlushADirectoryIsNoErrorButAFailedFlushIs) {
  testing_support::TempDir dir;
  RefusingFileSystem fs;
  DataDirectory files(fs, dir.path().string());
  fs.sync_errno = EINVAL;
  EXPECT_EQ(ErrorOf([&] { files.Sync(); }), 0);
  fs.sync_errno = EIO;
  EXPECT_EQ(ErrorOf([&] { files.Sync(); }), 101);
}

// The lock lasts as long as its object. Both holders share one process and one DataDirectory and
// the second is still refused; when the block ends the lock is free for the next.
TEST(DataDirectoryLockTest, OneHolderAtATimeAndTheNextOnceItIsGone) {
  testing_support::TempDir dir;
  PosixFileSystem fs;
  DataDirectory files(fs, dir.path().string());
  {
    files::DataDirectoryLock first(files);
    EXPECT_FALSE(first.refused());
    files::DataDirectoryLock second(files);  // another open of the file: another holder
    EXPECT_TRUE(second.refused());
  }
  files::DataDirectoryLock again(files);
  EXPECT_FALSE(again.refused());
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "handicapper.lock"));
}

// Where the lock file can neither be made nor opened, only a directory in which nothing can be
// written runs without it, and then refuses every change; in one the program can write, the lock
// file is in the way and the run is refused. A link at the lock file is an error.
TEST(DataDirectoryLockTest, AnUnopenableLockFileRunsUnlockedOnlyWhereNothingCanBeWritten) {
  testing_support::TempDir dir;
  RefusingFileSystem refusing;
  struct Case {
    int error;
    bool writable;
    files::DataDirectoryLock::Outcome outcome;
  };
  using Outcome = files::DataDirectoryLock::Outcome;
  const Case cases[] = {
      {EROFS, false, Outcome::kUnlocked},
      {EACCES, false, Outcome::kUnlocked},
      {EACCES, true, Outcome::kUnopenable},
      {EPERM, true, Outcome::kUnopenable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + (c.writable ? " in a writable directory" : ""));
    // A new DataDirectory for each case, because an unlocked run marks the directory object as
    // refusing changes, and that mark would spoil the later cases that expect none.
    DataDirectory files(refusing, dir.path().string());
    refusing.open_errno = c.error;
    refusing.directory_writable = c.writable;
    files::DataDirectoryLock lock(files);
    EXPECT_EQ(lock.outcome(), c.outcome);
    EXPECT_EQ(lock.refused(), c.outcome == Outcome::kUnopenable);
    EXPECT_EQ(files.changes_refused(), c.outcome == Outcome::kUnlocked);
    // Only this row is compared with the full message, since its ending is the text for EACCES.
    if (c.error == EACCES && c.writable) {
      EXPECT_EQ(lock.RefusalLine("handicapper", "DIR"),
                "handicapper: the lock file DIR/handicapper.lock cannot be opened: "
                "permission denied");
    }
  }
  // Opens reach the real file system again, so the error below comes from the link itself. The
  // link dangles, and the last check shows that its target was not created through it.
  refusing.open_errno = 0;
  DataDirectory files(refusing, dir.path().string());
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "handicapper.lock");
  std::string name;
  EXPECT_EQ(ErrorOf([&] { files::DataDirectoryLock lock(files); }, &name), 3);  // ELOOP
  EXPECT_EQ(name, "handicapper.lock");
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

// A directory without the files the program needs gets no lock file, and no change.
TEST(DataDirectoryLockTest, NoLockFileIsMadeWhereTheDataFilesAreNot) {
  testing_support::TempDir dir;
  PosixFileSystem fs;
  DataDirectory files(fs, dir.path().string());
  constexpr std::string_view kNeeded[] = {"DOGINFO.DAT", "DOGINDEX.DAT"};
  // One of the two needed files is not enough. The outcome is not a refusal, so the program may
  // still run, but its changes are refused.
  std::ofstream(dir.path() / "DOGINFO.DAT").put('\0');
  {
    files::DataDirectoryLock lock(files, kNeeded);
    EXPECT_EQ(lock.outcome(), files::DataDirectoryLock::Outcome::kNoDataFiles);
    EXPECT_FALSE(lock.refused());
    EXPECT_TRUE(files.changes_refused());
  }
  EXPECT_FALSE(fs::exists(dir.path() / "handicapper.lock"));
  // Lower case on purpose: the needed names are matched without regard to case, so this completes
  // the set.
  std::ofstream(dir.path() / "dogindex.dat").put('\0');
  DataDirectory again(fs, dir.path().string());
  files::DataDirectoryLock lock(again, kNeeded);
  EXPECT_EQ(lock.outcome(), files::DataDirectoryLock::Outcome::kLocked);
  EXPECT_TRUE(fs::exists(dir.path() / "handicapper.lock"));
}

TEST(RunWritingProgram, ARefusedRunChangesNothingRestoresTheTerminalAndSaysWhy) {
  testing_support::TempDir dir;
  platform::HeadlessBackend backend;
  platform::Console console(backend);
  PosixFileSystem fs;
  DataDirectory files(fs, dir.path().string());
  platform::Platform machine{console, files};
  // Holds the lock for the whole test, so the attempt RunWritingProgram makes on the same
  // directory is refused before the body is called. The status is then 1, and ran stays false.
  files::DataDirectoryLock holder(files);
  bool ran = false;
  ::testing::internal::CaptureStderr();
  const int status = platform::RunWritingProgram(machine, "recordbook", {}, [&] {
    ran = true;
    return 0;
  });
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(backend.restores(), 1);
  // The message names the directory by its canonical path, so the expected text is built the same
  // way in case the temporary directory is reached through a link.
  EXPECT_EQ(report, "recordbook: the data directory " + fs::canonical(dir.path()).string() +
                        " is in use by another program (handicapper.lock)\n");
}
