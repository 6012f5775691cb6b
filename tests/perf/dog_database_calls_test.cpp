// The system calls a load and a save cost in a database laid out as an installation has it (the
// two files under capitalised names). The index is mapped and both files stay open for the run,
// so a load after the first asks the index's size once and reads the one record; a save of
// known dogs writes only their records; a save with new dogs reads the old index and writes
// the new one in a few large blocks without asking any size on the way. Opening both files for every load and
// reading the index 22 bytes a probe made a load cost many times the search in memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dogdb/dog_database.h"
#include "entry/dog_screen.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "files/file_system.h"
#include "race/dog_entry_image.h"
#include "screen/console_calls.h"
#include "support/entry_objects.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"
#include "support/temp_dir.h"

using namespace dogdb;

namespace {

class CountingFileSystem : public files::PosixFileSystem {
 public:
  int opens = 0, lists = 0, sizes = 0, reads = 0, maps = 0;
  int writes = 0, index_writes = 0, flushes = 0, renames = 0;

  int Open(const std::string& path, int flags, int mode) override {
    ++opens;
    const int fd = PosixFileSystem::Open(path, flags, mode);
    if (fd >= 0 && path.ends_with("dogindex.tmp")) temp_index_ = fd;
    return fd;
  }
  bool List(const std::string& path, std::vector<std::string>& names) override {
    ++lists;
    return PosixFileSystem::List(path, names);
  }
  off_t Size(int fd) override {
    ++sizes;
    return PosixFileSystem::Size(fd);
  }
  ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) override {
    ++reads;
    return PosixFileSystem::PRead(fd, buffer, size, offset);
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override {
    ++writes;
    index_writes += fd == temp_index_;
    return PosixFileSystem::PWrite(fd, buffer, size, offset);
  }
  int FSync(int fd) override {
    ++flushes;
    return PosixFileSystem::FSync(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    ++renames;
    return PosixFileSystem::Rename(from, to);
  }
  const void* Map(int fd, std::size_t size) override {
    ++maps;
    return PosixFileSystem::Map(fd, size);
  }
  int Close(int fd) override {
    if (fd == temp_index_) temp_index_ = -1;
    return PosixFileSystem::Close(fd);
  }
  void Reset() { opens = lists = sizes = reads = maps = writes = index_writes = flushes = renames = 0; }

 private:
  int temp_index_ = -1;
};

constexpr int kDogs = 20000;  // 15 probes at most

// Distinct names in ascending order of i.
std::string NameOf(int i) {
  std::string name = "DOG AAAA";
  for (std::size_t at = name.size(); at > 4 && i > 0; --at, i /= 26) {
    name[at - 1] = static_cast<char>('A' + i % 26);
  }
  return name;
}

race::DogEntry Dog(const std::string& name) {
  race::DogEntry dog = race::BlankDogEntry();
  dog.Name = name;
  return dog;
}

class DogDatabaseCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dog i in record kDogs - 1 - i.
    std::ofstream info(dir.path() / "DOGINFO.DAT", std::ios::binary);
    std::ofstream index(dir.path() / "DOGINDEX.DAT", std::ios::binary);
    std::array<std::uint8_t, race::kDogEntryBytes> record;
    std::array<std::uint8_t, kDogIndexEntryBytes> entry;
    for (int r = 0; r < kDogs; ++r) {
      race::EncodeDogEntry(Dog(NameOf(kDogs - 1 - r)), record);
      info.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    for (int i = 0; i < kDogs; ++i) {
      EncodeDogIndexEntry({NameOf(i), kDogs - 1 - i}, entry);
      index.write(reinterpret_cast<const char*>(entry.data()), entry.size());
    }
    BuildDogForm();
  }
  void TearDown() override {
    testing_support::DestroyEntryObjects();
    TheRace.Dogs = race::DogSlots{};
    TheRace.DogCount = 0;
    ResetRunState();
  }

  // Loads 100 stored dogs after one to open and map the files; every load must find its dog.
  void LoadMany() {
    ASSERT_TRUE(LoadDogByName(NameOf(0), 1));
    files.Reset();
    for (int i = 0; i < 100; ++i) {
      const std::string name = NameOf(i * 197 % kDogs);
      ASSERT_TRUE(LoadDogByName(name, 1)) << name;
      ASSERT_EQ(TheRace.Dogs[1].Name, name);
    }
  }
  // No open, no directory read, no mapping: the index's size asked (so that a file shortened
  // meanwhile is never read past its end) and the record read.
  void ExpectCallsOfOneHundredLoads() {
    EXPECT_EQ(files.opens, 0);
    EXPECT_EQ(files.lists, 0);
    EXPECT_EQ(files.maps, 0);
    EXPECT_EQ(files.sizes, 100);
    EXPECT_EQ(files.reads, 100);
  }
  static void SetRace(const std::vector<std::string>& names) {
    TheRace.DogCount = static_cast<std::int16_t>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) TheRace.Dogs[static_cast<int>(i) + 1] = Dog(names[i]);
  }

  testing_support::TempDir dir;
  testing_support::HeadlessSession session{dir.path().string()};
  CountingFileSystem files;
  files::DataDirectory directory{files, dir.path().string()};
  platform::Platform machine{session.console, directory};
  platform::PlatformScope scope{machine};
  // As the dog screen's load and save run before any box is needed.
  testing_support::StartedToolkit toolkit{{.clear_screen = false, .image_store = false}};
};

TEST_F(DogDatabaseCalls, ALoadAsksTheIndexsSizeAndReadsOnlyTheRecord) {
  LoadMany();
  ExpectCallsOfOneHundredLoads();
}

TEST_F(DogDatabaseCalls, AfterASaveReplacedTheIndexItIsMappedOnceAgain) {
  ASSERT_TRUE(LoadDogByName(NameOf(0), 1));
  SetRace({NameOf(5), "NEW DOG"});
  SaveRaceDogs();
  files.Reset();
  ASSERT_TRUE(LoadDogByName("NEW DOG", 3));
  EXPECT_EQ(files.opens, 1);  // the new index; DOGINFO.DAT stayed open
  EXPECT_EQ(files.maps, 1);
  LoadMany();
  ExpectCallsOfOneHundredLoads();
}

// The journal costs one write and one flush, and the directory is flushed for its name and for
// its removal.
TEST_F(DogDatabaseCalls, ASaveOfKnownDogsWritesTheirRecordsAndTheJournalOnly) {
  ASSERT_TRUE(LoadDogByName(NameOf(0), 1));
  SetRace({NameOf(7), NameOf(19000), NameOf(3)});
  files.Reset();
  SaveRaceDogs();
  EXPECT_EQ(files.writes, 3);   // records 3 to 7 in one, 19000, the journal
  EXPECT_EQ(files.flushes, 2);  // the journal, DOGINFO.DAT
  EXPECT_EQ(files.renames, 0);
  EXPECT_EQ(files.opens, 4);  // DOGINFO.DAT to write, the journal, the directory twice to flush
  // The index's before the search; DOGINFO.DAT's for the save and for the journal.
  EXPECT_EQ(files.sizes, 3);
}

TEST_F(DogDatabaseCalls, ASaveWithNewDogsWritesTheIndexInLargeBlocksAskingNoSize) {
  // 20,002 entries, 440,044 bytes: four whole blocks of 90,112 and a part.
  ASSERT_TRUE(LoadDogByName(NameOf(0), 1));
  SetRace({"A NEW DOG", NameOf(7), "ZZ NEW DOG"});
  files.Reset();
  SaveRaceDogs();
  EXPECT_EQ(files.writes - files.index_writes, 3);
  EXPECT_LE(files.index_writes, 5);
  EXPECT_GE(files.index_writes, 2);
  // The index's before the search; DOGINFO.DAT's for the save and for the journal.
  EXPECT_EQ(files.sizes, 3);
  EXPECT_EQ(files.maps, 0);   // the index was mapped by the load
  // The old entries come into the windows in large reads: each fills a window or stops where
  // a dog of the race goes in.
  EXPECT_LE(files.reads, files.index_writes + 3);
  // The journal, DOGINFO.DAT, dogindex.tmp; the directory's are not counted here.
  EXPECT_EQ(files.flushes, 3);
  EXPECT_EQ(files.renames, 1);
  for (const char* name : {"A NEW DOG", "ZZ NEW DOG"}) EXPECT_TRUE(LoadDogByName(name, 2)) << name;
}

}  // namespace
