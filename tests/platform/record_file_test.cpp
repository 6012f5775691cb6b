// Record files: case-insensitive names, positions, counts and the run-time errors of failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "support/temp_dir.h"

namespace {

using platform::DataDirectory;
using platform::PosixFileSystem;
using platform::RecordFile;
using platform::RuntimeError;

void WriteBytes(const std::filesystem::path& path, std::size_t size, char fill = 'x') {
  std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

int ErrorOf(const std::function<void()>& action, std::string* file = nullptr) {
  try {
    action();
  } catch (const RuntimeError& error) {
    if (file) *file = error.file_name();
    return error.number();
  }
  return 0;
}

class RecordFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  PosixFileSystem fs;
  DataDirectory files{fs, dir.path()};
};

TEST_F(RecordFileTest, NamesMatchWithoutRegardToCaseAndNewFilesAreLowerCase) {
  WriteBytes(dir.path() / "TKREC.DAT", 78);
  EXPECT_EQ(files.ActualName("tkrec.dat"), "TKREC.DAT");
  EXPECT_TRUE(files.CanOpen("TkRec.Dat"));
  EXPECT_FALSE(files.CanOpen("DOGINFO.DAT"));

  RecordFile created(files, "DOGINFO.DAT", 565);
  created.Create();
  created.Close();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "doginfo.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DOGINFO.DAT"));
}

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
  file.Read(1, back);
  EXPECT_EQ(std::string(back.begin(), back.end()), "cccccccc");
  file.Flush();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(RecordFileTest, CountIgnoresATrailingPartialRecord) {
  WriteBytes(dir.path() / "short.dat", 4991);
  RecordFile file(files, "short.dat", 78);
  file.Open();
  EXPECT_EQ(file.Count(), 63);
}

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

  EXPECT_EQ(ErrorOf([&] {
              RecordFile file(files, "TKREC.DAT", 78);
              file.Count();
            }),
            103);

  EXPECT_EQ(ErrorOf([&] { files.Delete("MISSING.DAT"); }), 2);
  EXPECT_EQ(ErrorOf([&] { files.Rename("MISSING.DAT", "TKREC.DAT"); }), 2);
}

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

TEST(RuntimeErrors, NumbersAndTextsFollowTheOneTable) {
  struct Case {
    int errno_value;
    platform::Operation operation;
    int number;
    const char* text;
  };
  using platform::Operation;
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
    EXPECT_EQ(platform::RuntimeErrorNumber(c.errno_value, c.operation), c.number);
    EXPECT_STREQ(platform::RuntimeErrorText(c.number), c.text);
  }
  EXPECT_STREQ(RuntimeError(101, "DOGINDEX.DAT").what(),
               "Runtime error 101: disk write error (DOGINDEX.DAT)");
}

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

  EXPECT_EQ(platform::RunProgram(machine, [] { return 0; }), 0);
  EXPECT_EQ(backend.restores(), 2);
}

}  // namespace
