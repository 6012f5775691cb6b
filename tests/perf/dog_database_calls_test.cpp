// The system calls a load costs in a database laid out as an installation has it (the two files
// under capitalised names): each file opened once, no directory read, one size asked for, and
// only the reads the binary search needs. Reading the directory or asking for the size on every
// read made a load cost three times its floor.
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
#include "platform/file_system.h"
#include "race/dog_entry_image.h"
#include "screen/console_calls.h"
#include "support/entry_objects.h"
#include "support/headless_session.h"
#include "support/temp_dir.h"

namespace {

class CountingFileSystem : public platform::PosixFileSystem {
 public:
  int opens = 0, lists = 0, sizes = 0, reads = 0;

  int Open(const std::string& path, int flags, int mode) override {
    ++opens;
    return PosixFileSystem::Open(path, flags, mode);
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
  void Reset() { opens = lists = sizes = reads = 0; }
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

DogEntry Dog(const std::string& name) {
  DogEntry dog = BlankDogEntry();
  dog.Name = name;
  return dog;
}

class DogDatabaseCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dog i in record kDogs - 1 - i.
    std::ofstream info(dir.path() / "DOGINFO.DAT", std::ios::binary);
    std::ofstream index(dir.path() / "DOGINDEX.DAT", std::ios::binary);
    std::array<std::uint8_t, kDogEntryBytes> record;
    std::array<std::uint8_t, kDogIndexEntryBytes> entry;
    for (int r = 0; r < kDogs; ++r) {
      EncodeDogEntry(Dog(NameOf(kDogs - 1 - r)), record);
      info.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
    for (int i = 0; i < kDogs; ++i) {
      EncodeDogIndexEntry({NameOf(i), kDogs - 1 - i}, entry);
      index.write(reinterpret_cast<const char*>(entry.data()), entry.size());
    }
    StartToolkit();
    BuildDogForm();
  }
  void TearDown() override {
    testing_support::DestroyEntryObjects();
    TheRace.Dogs = DogSlots{};
    TheRace.DogCount = 0;
    ResetRunState();
  }

  // Loads 100 stored dogs after one to settle the names; every load must find its dog.
  void LoadMany() {
    ASSERT_TRUE(LoadDogByName(NameOf(0), 1));
    files.Reset();
    for (int i = 0; i < 100; ++i) {
      const std::string name = NameOf(i * 197 % kDogs);
      ASSERT_TRUE(LoadDogByName(name, 1)) << name;
      ASSERT_EQ(TheRace.Dogs[1].Name, name);
    }
  }
  void ExpectCallsOfOneHundredLoads() {
    EXPECT_EQ(files.opens, 2 * 100);
    EXPECT_EQ(files.lists, 0);
    EXPECT_EQ(files.sizes, 100);
    EXPECT_LE(files.reads, (15 + 1) * 100);
  }

  testing_support::TempDir dir;
  testing_support::HeadlessSession session{dir.path().string()};
  CountingFileSystem files;
  platform::DataDirectory directory{files, dir.path().string()};
  platform::Platform machine{session.console, directory};
  platform::PlatformScope scope{machine};
};

TEST_F(DogDatabaseCalls, ALoadOpensEachFileOnceAndReadsOnlyWhatTheSearchNeeds) {
  LoadMany();
  ExpectCallsOfOneHundredLoads();
}

TEST_F(DogDatabaseCalls, AfterASaveReplacedTheIndexLoadsStillOpenEachFileOnce) {
  TheRace.DogCount = 2;
  TheRace.Dogs[1] = Dog(NameOf(5));
  TheRace.Dogs[2] = Dog("NEW DOG");
  SaveRaceDogs();
  LoadMany();
  ExpectCallsOfOneHundredLoads();
  EXPECT_TRUE(LoadDogByName("NEW DOG", 3));
}

}  // namespace
