// The archive as the saves keep it: each race's rows after the ones saved before, a race saved
// again in place of its earlier rows at the end, and the races read back by the card reader as
// they were saved. What the saves know of the archive is read once; a record left without its
// line end is ended before a race is appended after it. Each failure of the archive fails the
// save with nothing of the database changed; one of the dogs after it leaves the race there.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_rows.h"
#include "archive/race_archive.h"
#include "base/cp437.h"
#include "cards/card_reader.h"
#include "data_layout/data_layout.h"
#include "files/runtime_error.h"
#include "support/file_bytes.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;

// Fails the nth write, flush or rename (from 1) made on one file of the directory, and counts
// the reads of each file.
class FailingFileSystem : public files::PosixFileSystem {
 public:
  enum class Call { kNone, kWrite, kFlush, kRename };
  void FailAt(Call call, std::string file, int nth) {
    call_ = call;
    file_ = std::move(file);
    nth_ = nth;
  }
  std::map<std::string, int> reads;

  int Open(const std::string& path, int flags, int mode) override {
    const int fd = PosixFileSystem::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = fs::path(path).filename().string();
    return fd;
  }
  ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) override {
    ++reads[names_[fd]];
    return PosixFileSystem::PRead(fd, buffer, size, offset);
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override {
    if (Fails(Call::kWrite, names_[fd])) return -1;
    return PosixFileSystem::PWrite(fd, buffer, size, offset);
  }
  int FSync(int fd) override {
    if (Fails(Call::kFlush, names_[fd])) return -1;
    return PosixFileSystem::FSync(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails(Call::kRename, fs::path(from).filename().string())) return -1;
    return PosixFileSystem::Rename(from, to);
  }

 private:
  bool Fails(Call call, const std::string& file) {
    if (call != call_ || file != file_ || --nth_ != 0) return false;
    errno = ENOSPC;
    return true;
  }
  std::map<int, std::string> names_;
  Call call_ = Call::kNone;
  std::string file_;
  int nth_ = 0;
};
using Call = FailingFileSystem::Call;

// The sample race as another meeting's race: its date and race number, and the first dog's
// starts, changed.
race::Race RaceOf(const char* date, const char* number, const char* starts = "10") {
  race::Race race = testing_support::SampleRaceValue();
  race.Header.Date = date;
  race.Header.RaceNumber = number;
  race.Dogs[1].Starts = starts;
  return race;
}

struct ReadBack {
  std::vector<cards::CardRace> races;
  std::string refusals;
};

ReadBack ReadArchive(const fs::path& directory) {
  ReadBack back;
  cards::RefusalReport report("RACES.CSV");
  cards::ReadCardText(FileBytes(directory / "RACES.CSV"), report, UnicodeToCp437,
                      [&](const cards::CardRace& race) { back.races.push_back(race); });
  std::ostringstream lines;
  report.Write(lines);
  back.refusals = lines.str();
  return back;
}

void ExpectSameRace(const cards::CardRace& read, const std::string& name, const race::Race& saved) {
  SCOPED_TRACE(name);
  EXPECT_EQ(read.name, name);
  EXPECT_TRUE(read.race.Header == saved.Header);
  ASSERT_EQ(read.race.DogCount, saved.DogCount);
  for (int slot = 1; slot <= saved.DogCount; ++slot) {
    EXPECT_TRUE(read.race.Dogs[slot] == saved.Dogs[slot]) << "dog " << slot;
  }
}

class RaceArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string())); }

  void Save(const race::Race& race) {
    archive::SaveRace(files, names, {archive::RaceName(race.Header), race});
  }
  // The error of a save that fails.
  files::RuntimeError FailedSave(const race::Race& race) {
    try {
      Save(race);
    } catch (const files::RuntimeError& error) {
      return error;
    }
    ADD_FAILURE() << "the save went through";
    return files::RuntimeError(0, "");
  }
  std::string Archive() const { return FileBytes(dir.path() / "RACES.CSV"); }
  std::string Database() const {
    return FileBytes(dir.path() / "DOGINFO.DAT") + FileBytes(dir.path() / "DOGINDEX.DAT");
  }

  testing_support::TempDir dir;
  FailingFileSystem file_system;
  files::DataDirectory files{file_system, dir.path().string()};
  archive::ArchiveNames names;
  const race::Race first = RaceOf("12/22/26", "5");
  const race::Race second = RaceOf("12/22/26", "6");
  const race::Race first_edited = RaceOf("12/22/26", "5", "11");
};

TEST_F(RaceArchiveTest, NamesARaceByItsDateTimeTrackAndNumber) {
  EXPECT_EQ(archive::RaceName(first.Header), "12/22/26 E SO 5");
}

TEST_F(RaceArchiveTest, KeepsEachRaceOnceInTheOrderOfItsLastSave) {
  Save(first);
  Save(second);
  EXPECT_EQ(Archive(), archive::ArchiveHeader() + archive::ArchiveRows("12/22/26 E SO 5", first, {}) +
                           archive::ArchiveRows("12/22/26 E SO 6", second, {}));
  Save(first_edited);
  EXPECT_TRUE(fs::exists(dir.path() / "RACES.CSV"));  // as spelled, not in lower case
  EXPECT_FALSE(fs::exists(dir.path() / "races.tmp"));
  const ReadBack back = ReadArchive(dir.path());
  EXPECT_EQ(back.refusals, "");
  ASSERT_EQ(back.races.size(), 2u);
  ExpectSameRace(back.races[0], "12/22/26 E SO 6", second);
  ExpectSameRace(back.races[1], "12/22/26 E SO 5", first_edited);
}

// The first save reads the archive; the saves after it, appending or replacing, read none of it
// again, as this program alone writes it while it holds the lock.
TEST_F(RaceArchiveTest, ReadsTheArchiveOnceForAllTheSavesOfARun) {
  Save(first);
  fs::copy_file(dir.path() / "RACES.CSV", dir.path() / "kept.csv");
  archive::ArchiveNames fresh;
  const auto reads_of_one_save = [&](archive::ArchiveNames& known, const race::Race& race) {
    file_system.reads.clear();
    archive::SaveRace(files, known, {archive::RaceName(race.Header), race});
    return file_system.reads["RACES.CSV"];
  };
  EXPECT_GT(reads_of_one_save(fresh, second), 0);
  EXPECT_EQ(reads_of_one_save(fresh, RaceOf("12/23/26", "1")), 0);
  // A replace reads the archive to rewrite it, and only that once.
  EXPECT_EQ(reads_of_one_save(fresh, first_edited), 1);
  EXPECT_EQ(reads_of_one_save(fresh, RaceOf("12/23/26", "2")), 0);
  // Where the file is not as the saves left it (made shorter here), it is read again.
  fs::copy_file(dir.path() / "kept.csv", dir.path() / "RACES.CSV",
                fs::copy_options::overwrite_existing);
  EXPECT_GT(reads_of_one_save(fresh, RaceOf("12/23/26", "3")), 0);
  const ReadBack back = ReadArchive(dir.path());
  EXPECT_EQ(back.refusals, "");
  EXPECT_EQ(back.races.size(), 2u);
}

// A last record without its line end (the archive mended by hand) is ended before the race is
// appended, so that only that record is refused when the archive is read.
TEST_F(RaceArchiveTest, EndsALastRecordLeftWithoutItsLineEndBeforeAppending) {
  Save(first);
  const std::string mended = Archive() + "12/22/26 E SO 9,12/22/26,E,9";
  { std::ofstream(dir.path() / "RACES.CSV", std::ios::binary) << mended; }
  archive::ArchiveNames fresh;
  archive::SaveRace(files, fresh, {archive::RaceName(second.Header), second});
  EXPECT_EQ(Archive(), mended + "\r\n" + archive::ArchiveRows("12/22/26 E SO 6", second, {}));
  const ReadBack back = ReadArchive(dir.path());
  ASSERT_EQ(back.races.size(), 2u);
  ExpectSameRace(back.races[1], "12/22/26 E SO 6", second);
  EXPECT_TRUE(back.refusals.starts_with("RACES.CSV:" + std::to_string(1 + 6 + 1) + ": "))
      << back.refusals;
  EXPECT_EQ(back.refusals.find('\n'), back.refusals.size() - 1) << "one refusal: " << back.refusals;
}

// Each failure: the save fails naming the file; the archive is the old one where the archive's
// own write failed, the new one where the dogs' failed after it; the database is the old one.
// Then the same save goes through as a clean one does.
TEST_F(RaceArchiveTest, AFailedSaveLeavesTheArchiveWholeAndTheDatabaseAsItWas) {
  struct Fault {
    const char* what;
    const race::Race* race;  // saved after `first`
    Call call;
    const char* file;
    bool archive_kept;
  };
  const Fault faults[] = {
      {"the race appended", &second, Call::kWrite, "RACES.CSV", false},
      {"the race appended and flushed", &second, Call::kFlush, "RACES.CSV", false},
      {"its dogs after it", &second, Call::kWrite, "DOGINFO.DAT", true},
      {"the archive rewritten", &first_edited, Call::kWrite, "races.tmp", false},
      {"the archive put in place", &first_edited, Call::kRename, "races.tmp", false},
      {"its dogs after the rewrite", &first_edited, Call::kFlush, "DOGINFO.DAT", true},
  };
  // What a clean save of each makes.
  std::map<const race::Race*, std::pair<std::string, std::string>> clean;
  for (const race::Race* race : {&second, &first_edited}) {
    testing_support::TempDir other;
    ASSERT_TRUE(data_layout::LayOutDataDirectory(other.path().string()));
    files::PosixFileSystem plain;
    files::DataDirectory there(plain, other.path().string());
    archive::ArchiveNames known;
    for (const race::Race* saved : {&first, race}) {
      archive::SaveRace(there, known, {archive::RaceName(saved->Header), *saved});
    }
    clean[race] = {FileBytes(other.path() / "RACES.CSV"),
                   FileBytes(other.path() / "DOGINFO.DAT") + FileBytes(other.path() / "DOGINDEX.DAT")};
  }
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    testing_support::TempDir place;
    ASSERT_TRUE(data_layout::LayOutDataDirectory(place.path().string()));
    FailingFileSystem failing;
    files::DataDirectory there(failing, place.path().string());
    archive::ArchiveNames known;
    archive::SaveRace(there, known, {archive::RaceName(first.Header), first});
    const std::string archive_before = FileBytes(place.path() / "RACES.CSV");
    const std::string database_before =
        FileBytes(place.path() / "DOGINFO.DAT") + FileBytes(place.path() / "DOGINDEX.DAT");
    failing.FailAt(fault.call, fault.file, 1);
    const std::string name = archive::RaceName(fault.race->Header);
    try {
      archive::SaveRace(there, known, {name, *fault.race});
      ADD_FAILURE() << "the save went through";
    } catch (const files::RuntimeError& error) {
      EXPECT_FALSE(error.change_made());
      EXPECT_TRUE(files::SameIgnoringCase(error.file_name(), fault.file)) << error.file_name();
    }
    const std::string archive_after = FileBytes(place.path() / "RACES.CSV");
    EXPECT_EQ(archive_after, fault.archive_kept ? clean[fault.race].first : archive_before);
    EXPECT_TRUE(FileBytes(place.path() / "DOGINFO.DAT") + FileBytes(place.path() / "DOGINDEX.DAT") ==
                database_before) << "the database changed";
    for (const char* left : {"races.tmp", "changes.jnl", "dogindex.tmp"}) {
      EXPECT_FALSE(fs::exists(place.path() / left)) << left;
    }
    archive::SaveRace(there, known, {name, *fault.race});
    EXPECT_EQ(FileBytes(place.path() / "RACES.CSV"), clean[fault.race].first);
    EXPECT_TRUE(FileBytes(place.path() / "DOGINFO.DAT") + FileBytes(place.path() / "DOGINDEX.DAT") ==
                clean[fault.race].second) << "not the database of a clean save";
  }
}

}  // namespace
