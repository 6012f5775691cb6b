// A save and a batch stopped dead at each of their calls that change a file, as a kill or a power
// cut that keeps what was written so far stops them, then the next program's recovery: the
// files are the old ones or the new ones, byte for byte, and a record torn half way through its
// write-back comes back whole. The journal itself, cut short anywhere or damaged, is never
// trusted with more than it holds.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dogdb/batch_save.h"
#include "dogdb/dog_database.h"
#include "files/change_journal.h"
#include "files/checksum.h"
#include "files/file_system.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "support/run_time_error.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace dogdb;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file system that carries out the calls that change a file up to a point and from then on
// only says they worked: what is on disk then is what a kill at that call leaves (the page cache
// reaches the disk), or a power cut once everything before was flushed. A write may be torn at
// the point: only its first sectors reach the file.
class StoppingFileSystem : public files::PosixFileSystem {
 public:
  // Stops before changing call `stop` (from 1); `torn_sectors` of a write there still go.
  explicit StoppingFileSystem(int stop = 1 << 30, std::size_t torn_sectors = 0)
      : stop_(stop), torn_sectors_(torn_sectors) {}
  int changes() const { return changes_; }
  // The changing calls so far, as "write DOGINFO.DAT" and the like.
  const std::vector<std::string>& log() const { return log_; }

  int Open(const std::string& path, int flags, int mode) override {
    if ((flags & (O_CREAT | O_TRUNC)) != 0 && Stopped("create " + Name(path))) {
      return PosixFileSystem::Open("/dev/null", O_RDWR, 0);
    }
    const int fd = PosixFileSystem::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = Name(path);
    return fd;
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override {
    const bool at_the_stop = changes_ + 1 == stop_;
    if (!Stopped("write " + names_[fd])) return PosixFileSystem::PWrite(fd, buffer, size, offset);
    if (at_the_stop && torn_sectors_ > 0) {
      PosixFileSystem::PWrite(fd, buffer, std::min(size, torn_sectors_ * 512), offset);
    }
    return static_cast<ssize_t>(size);
  }
  int FSync(int fd) override { return Stopped("flush " + names_[fd]) ? 0 : PosixFileSystem::FSync(fd); }
  int Truncate(int fd, off_t size) override {
    return Stopped("cut " + names_[fd]) ? 0 : PosixFileSystem::Truncate(fd, size);
  }
  int Unlink(const std::string& path) override {
    return Stopped("remove " + Name(path)) ? 0 : PosixFileSystem::Unlink(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Stopped("rename " + Name(from)) ? 0 : PosixFileSystem::Rename(from, to);
  }
  int SyncDirectory(const std::string& path) override {
    return Stopped("flush .") ? 0 : PosixFileSystem::SyncDirectory(path);
  }
  int FChmod(int fd, mode_t mode) override {
    return Stopped("mode " + names_[fd]) ? 0 : PosixFileSystem::FChmod(fd, mode);
  }
  int FChown(int fd, uid_t owner, gid_t group) override {
    return Stopped("owner " + names_[fd]) ? 0 : PosixFileSystem::FChown(fd, owner, group);
  }
  int StartWriteOut(int, off_t, off_t) override { return 0; }

 private:
  static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }
  bool Stopped(const std::string& call) {
    log_.push_back(call);
    return ++changes_ >= stop_;
  }

  int stop_;
  std::size_t torn_sectors_;
  int changes_ = 0;
  std::vector<std::string> log_;
  std::map<int, std::string> names_;
};

// ---- The database ------------------------------------------------------------------------

race::DogEntry Dog(const std::string& name, int seed) {
  race::DogEntry dog = race::BlankDogEntry();
  dog.Name = name;
  dog.Starts = std::to_string(seed % 90 + 10);
  dog.Sire = "SIRE " + std::to_string(seed);
  dog.PP[0].Comment = "RUN " + std::to_string(seed);
  return dog;
}

std::string Name(int i) { return "D" + std::to_string(1000 + i); }

// 40 stored dogs D1000 .. D1039, D10<i> in record i.
struct Files {
  std::string info, index;
  bool operator==(const Files&) const = default;
};

Files Stored() {
  Files files;
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  std::array<std::uint8_t, kDogIndexEntryBytes> entry;
  for (int i = 0; i < 40; ++i) {
    race::EncodeDogEntry(Dog(Name(i), i), image);
    files.info.append(image.begin(), image.end());
    EncodeDogIndexEntry({Text<17>(Name(i)), i}, entry);
    files.index.append(entry.begin(), entry.end());
  }
  return files;
}

class AllOrNothing : public ::testing::Test {
 protected:
  void LayOut(const Files& files) const {
    Write(dir_.path() / "DOGINFO.DAT", files.info);
    Write(dir_.path() / "DOGINDEX.DAT", files.index);
  }
  Files Now() const { return {Read(dir_.path() / "DOGINFO.DAT"), Read(dir_.path() / "DOGINDEX.DAT")}; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  files::Recovery Recover() const {
    files::PosixFileSystem posix;
    files::DataDirectory directory(posix, dir_.path().string());
    return RecoverDogFiles(directory);
  }
  std::string Path() const { return dir_.path().string(); }

  // The change, stopped before changing call `stop`. A program stopped there goes no further,
  // so what it meets after (a file it never made) is no failure of its own.
  void RunStopped(const std::function<void(files::DataDirectory&)>& change, int stop,
                  std::size_t torn_sectors = 0) const {
    StoppingFileSystem stopping(stop, torn_sectors);
    files::DataDirectory directory(stopping, Path());
    try {
      change(directory);
    } catch (const files::RuntimeError&) {
    }
  }

  // `change` stopped at each of its changing calls in turn and then recovered: old or new every
  // time, old before the commit point and new after it, and nothing else left in the directory.
  void StopAtEveryCall(const Files& before,
                       const std::function<void(files::DataDirectory&)>& change) {
    LayOut(before);
    StoppingFileSystem clean;
    {
      files::DataDirectory directory(clean, Path());
      change(directory);
    }
    const Files after = Now();
    ASSERT_FALSE(after == before);
    ASSERT_GT(clean.changes(), 3);
    bool made = false;
    for (int stop = 1; stop <= clean.changes() + 1; ++stop) {
      SCOPED_TRACE("stopped before " + (stop <= clean.changes() ? clean.log()[stop - 1]
                                                                  : std::string("the end")));
      LayOut(before);
      RunStopped(change, stop);
      const files::Recovery recovery = Recover();
      const Files now = Now();
      ASSERT_TRUE(now == before || now == after) << "neither old nor new";
      // Once the change is made it stays made.
      ASSERT_TRUE(!made || now == after) << "made, then undone";
      made = now == after;
      EXPECT_TRUE(recovery != files::Recovery::kFinished || made) << "finished, yet old";
      EXPECT_EQ(Names(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
    }
    EXPECT_TRUE(made);
  }

  testing_support::TempDir dir_;
};

TEST_F(AllOrNothing, ASaveStoppedAtAnyCallIsWhollyUndoneOrWhollyMade) {
  const std::vector<race::DogEntry> race = {Dog(Name(3), 900), Dog("A NEW DOG", 901),
                                            Dog(Name(30), 902), Dog("ZZ NEW DOG", 903)};
  StopAtEveryCall(Stored(), [&](files::DataDirectory& directory) { SaveDogs(race, directory); });
}

TEST_F(AllOrNothing, ASaveOfKnownDogsStoppedAtAnyCallIsWhollyUndoneOrWhollyMade) {
  const std::vector<race::DogEntry> race = {Dog(Name(3), 900), Dog(Name(4), 901),
                                            Dog(Name(30), 902)};
  StopAtEveryCall(Stored(), [&](files::DataDirectory& directory) { SaveDogs(race, directory); });
}

// DOGINFO.DAT ends in part of a record, which the first appended record writes over: the undo
// gives those bytes back too.
TEST_F(AllOrNothing, TheBytesPastTheLastWholeRecordComeBackWithTheUndo) {
  Files before = Stored();
  before.info += "part of a record";
  const std::vector<race::DogEntry> race = {Dog(Name(3), 900), Dog("A NEW DOG", 901)};
  StopAtEveryCall(before, [&](files::DataDirectory& directory) { SaveDogs(race, directory); });
}

TEST_F(AllOrNothing, ABatchStoppedAtAnyCallIsWhollyUndoneOrWhollyMade) {
  StopAtEveryCall(Stored(), [&](files::DataDirectory& directory) {
    BatchSave batch(directory);
    for (int race = 0; race < 30; ++race) {
      const std::vector<race::DogEntry> dogs = {Dog(Name(race), race),
                                                Dog("NEW " + std::to_string(race), race),
                                                Dog(Name(39 - race), 2 * race)};
      batch.Add(dogs);
    }
    batch.Commit();
  });
}

// A power cut in the middle of writing a record back tears it: its first sectors new, the rest
// old. The journal holds the old record whole, so the recovery writes it back.
TEST_F(AllOrNothing, ARecordTornHalfWayThroughItsWriteComesBackWhole) {
  const Files before = Stored();
  const std::vector<race::DogEntry> race = {Dog(Name(3), 900), Dog(Name(30), 902)};
  LayOut(before);
  StoppingFileSystem clean;
  {
    files::DataDirectory directory(clean, Path());
    SaveDogs(race, directory);
  }
  const auto first_record_write =
      std::find(clean.log().begin(), clean.log().end(), "write DOGINFO.DAT") - clean.log().begin();
  ASSERT_LT(first_record_write, static_cast<long>(clean.log().size()));
  LayOut(before);
  RunStopped([&](files::DataDirectory& directory) { SaveDogs(race, directory); },
             static_cast<int>(first_record_write) + 1, /*torn_sectors=*/1);
  const std::string torn = Now().info.substr(3 * race::kDogEntryBytes, race::kDogEntryBytes);
  ASSERT_NE(torn, before.info.substr(3 * race::kDogEntryBytes, race::kDogEntryBytes)) << "not torn";
  EXPECT_EQ(Recover(), files::Recovery::kUndone);
  EXPECT_TRUE(Now() == before);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
}

// The journal of a save, as it stands once sealed, cut at every length or with any one byte
// changed: the recovery takes back only what such a journal can vouch for (here nothing was
// written over yet, so the old files stay as they are) and removes it.
TEST_F(AllOrNothing, AJournalCutShortOrDamagedAnywhereIsNeverTrustedBeyondWhatItHolds) {
  const Files before = Stored();
  const std::vector<race::DogEntry> race = {Dog(Name(3), 900), Dog("A NEW DOG", 901)};
  LayOut(before);
  StoppingFileSystem clean;
  {
    files::DataDirectory directory(clean, Path());
    SaveDogs(race, directory);
  }
  // Stopped right after the journal's flush: the journal whole, nothing written over.
  const auto sealed =
      std::find(clean.log().begin(), clean.log().end(), "flush changes.jnl") - clean.log().begin();
  LayOut(before);
  RunStopped([&](files::DataDirectory& directory) { SaveDogs(race, directory); },
             static_cast<int>(sealed) + 2);
  const fs::path journal = dir_.path() / "changes.jnl";
  const std::string whole = Read(journal);
  ASSERT_GT(whole.size(), race::kDogEntryBytes);
  const std::string index_temp = Read(dir_.path() / "dogindex.tmp");
  for (std::size_t length = 0; length <= whole.size(); length += 7) {
    for (const bool damaged : {false, true}) {
      if (damaged && length == whole.size()) continue;
      SCOPED_TRACE((damaged ? "a byte changed at " : "cut at ") + std::to_string(length));
      LayOut(before);
      std::string bytes = whole.substr(0, damaged ? whole.size() : length);
      if (damaged) bytes[length] = static_cast<char>(bytes[length] ^ 0x20);
      Write(journal, bytes);
      Write(dir_.path() / "dogindex.tmp", index_temp);
      Recover();
      ASSERT_TRUE(Now() == before);
      ASSERT_EQ(Names(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
    }
  }
}

// A directory run without its lock (nothing can be written there) refuses a save before any
// file is made.
TEST_F(AllOrNothing, ADirectoryThatRefusesChangesRefusesTheSaveBeforeItStarts) {
  LayOut(Stored());
  files::PosixFileSystem posix;
  files::DataDirectory directory(posix, Path());
  directory.RefuseChanges();
  const std::vector<race::DogEntry> race = {Dog(Name(3), 900), Dog("A NEW DOG", 901)};
  EXPECT_EQ(testing_support::ErrorOf([&] { SaveDogs(race, directory); }), 5);
  EXPECT_TRUE(Now() == Stored());
  EXPECT_EQ(Names(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
}

// What the checksum is: CRC-32C, as the journal's readers elsewhere would compute it.
TEST(Crc32c, IsTheCastagnoliChecksumInOnePieceOrMany) {
  const std::string text = "123456789";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  EXPECT_EQ(files::Crc32c(bytes), 0xE3069283u);
  EXPECT_EQ(files::Crc32c(bytes.subspan(4), files::Crc32c(bytes.first(4))), 0xE3069283u);
  EXPECT_EQ(files::Crc32c({}), 0u);
}

// A record whose text is longer than its box is no dog a save wrote: a load stops with error 100
// rather than show it.
TEST_F(AllOrNothing, ARecordNoSaveCouldHaveWrittenIsADiskReadError) {
  Files damaged = Stored();
  damaged.info[5 * race::kDogEntryBytes + 18] = '\x7f';  // D1005's kennel, two characters at most
  LayOut(damaged);
  files::PosixFileSystem posix;
  files::DataDirectory directory(posix, Path());
  EXPECT_TRUE(LoadDog(directory, Name(4)).has_value());
  EXPECT_EQ(testing_support::ErrorOf([&] { LoadDog(directory, Name(5)); }), 100);
}

}  // namespace
