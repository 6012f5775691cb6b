// import of a card long enough that its new records go to DOGINFO.DAT in blocks while the card
// is still being read: the bytes are still those of saving each race in turn (a dog of a block
// already written saved again, an old dog, a new one), and a card that stops the import after
// blocks went out (a refusal, a run-time error of a race, a failed write, flush or rename)
// leaves every file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_reader.h"
#include "cards_fixture.h"
#include "dogdb/dog_database.h"
#include "base/cp437.h"
#include "race/dog_entry_image.h"
#include "saves_fixture.h"

using namespace dogdb;

namespace {

using cards_testing::CardDirectory;
using cards_testing::IndexEntry;
using cards_testing::kSavesHeader;
using cards_testing::OldRecords;
using cards_testing::RaceOf;

// More new dogs than a block of appended records holds.
constexpr int kBlockRaces = 1000;
constexpr int kDogsPerRace = 9;

// The races of new dogs, then `last`.
std::string LongCard(const std::string& last) {
  std::string card = kSavesHeader;
  int dog = 0;
  for (int race = 1; race <= kBlockRaces; ++race) {
    std::vector<std::string> names;
    for (int post = 1; post <= kDogsPerRace; ++post)
      names.push_back("BLOCK DOG " + std::to_string(dog++));
    std::string name = "R";
    name += std::to_string(race);
    card += RaceOf(name, names);
  }
  return card + last;
}

const std::string kOldIndex =
    IndexEntry("OLD 0", 0) + IndexEntry("OLD 1", 1) + IndexEntry("OLD 2", 2);

TEST(ImportInBlocks, GivesTheBytesOfEachRaceSavedInTurn) {
  const std::string card =
      LongCard(RaceOf("LAST", {"BLOCK DOG 5", "OLD 1", "NEW AT THE END", "BLOCK DOG 8990"}));
  const CardDirectory saved, imported;
  for (const CardDirectory* dir : {&saved, &imported}) {
    dir->Write("DOGINFO.DAT", OldRecords(3));
    dir->Write("DOGINDEX.DAT", kOldIndex);
  }
  {
    files::PosixFileSystem file_system;
    files::DataDirectory files(file_system, saved.File("").string());
    cards::RefusalReport report("card");
    cards::ReadCardText(card, report, UnicodeToCp437, [&](const cards::CardRace& c) {
      SaveDogs(std::span<const race::DogEntry>(&c.race.Dogs[1],
                                               static_cast<std::size_t>(c.race.DogCount)),
               files);
    });
    ASSERT_TRUE(report.empty());
  }
  const auto run = imported.WithCard(commands::RunImport, card);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Read 1001 races and 9004 dogs: 9001 new to the index, 3 already in it\n");
  EXPECT_TRUE(imported.Read("DOGINFO.DAT") == saved.Read("DOGINFO.DAT"));
  EXPECT_TRUE(imported.Read("DOGINDEX.DAT") == saved.Read("DOGINDEX.DAT"));
}

// Fails the nth write, flush or rename of one file (the target's name for a rename) with EIO.
class FailingFileSystem : public files::PosixFileSystem {
 public:
  enum class Call { kNone, kWrite, kFSync, kRename };
  FailingFileSystem(Call call, std::string file, int nth)
      : call_(call), file_(std::move(file)), nth_(nth) {}

  int Open(const std::string& path, int flags, int mode) override {
    const int fd = PosixFileSystem::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = std::filesystem::path(path).filename().string();
    return fd;
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override {
    if (Fails(Call::kWrite, names_[fd])) return -1;
    return PosixFileSystem::PWrite(fd, buffer, size, offset);
  }
  int FSync(int fd) override {
    if (Fails(Call::kFSync, names_[fd])) return -1;
    return PosixFileSystem::FSync(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails(Call::kRename, std::filesystem::path(to).filename().string())) return -1;
    return PosixFileSystem::Rename(from, to);
  }

 private:
  bool Fails(Call call, const std::string& file) {
    if (call != call_ || file != file_ || ++seen_ != nth_) return false;
    errno = EIO;
    return true;
  }

  Call call_;
  std::string file_;
  int nth_;
  int seen_ = 0;
  std::map<int, std::string> names_;
};

// What stops the import after blocks went out leaves every file as it was: the index, the
// records appended cut off, and the old records the import had written over written back.
TEST(ImportInBlocks, ChangesNoFileWhenStoppedAfterBlocksWentOut) {
  using Call = FailingFileSystem::Call;
  struct Case {
    const char* what;
    std::string info, index, last;
    Call call;
    std::string file;
    int nth;
  };
  const std::string refused = RaceOf("LAST", {"NAME LONGER THAN ITS BOX"});
  const std::string fine = RaceOf("LAST", {"OLD 1", "NEW AT THE END"});
  const std::string old = OldRecords(3);
  const Case cases[] = {
      {"a refusal in the last race", old, kOldIndex, refused, Call::kNone, "", 0},
      {"a refusal, DOGINFO.DAT ending in part of a record", old + "xyz", kOldIndex, refused,
       Call::kNone, "", 0},
      {"an entry naming no record, found in the first race", old,
       IndexEntry("BLOCK DOG 3", 7) + kOldIndex, fine, Call::kNone, "", 0},
      {"an entry naming no record, found in the last race", old, kOldIndex + IndexEntry("ZED", 7),
       RaceOf("LAST", {"ZED"}), Call::kNone, "", 0},
      {"the first block's write fails", old, kOldIndex, fine, Call::kWrite, "DOGINFO.DAT", 1},
      {"the last appended records' write fails", old, kOldIndex, fine, Call::kWrite, "DOGINFO.DAT",
       2},
      {"the write over an old record fails", old, kOldIndex, fine, Call::kWrite, "DOGINFO.DAT", 3},
      {"the new index's write fails", old, kOldIndex, fine, Call::kWrite, "dogindex.tmp", 1},
      {"the journal's write fails", old, kOldIndex, fine, Call::kWrite, "changes.jnl", 2},
      {"DOGINFO.DAT's flush fails", old, kOldIndex, fine, Call::kFSync, "DOGINFO.DAT", 1},
      {"the new index's flush fails", old, kOldIndex, fine, Call::kFSync, "dogindex.tmp", 1},
      {"the rename fails", old, kOldIndex, fine, Call::kRename, "DOGINDEX.DAT", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CardDirectory dir;
    dir.Write("DOGINFO.DAT", c.info);
    dir.Write("DOGINDEX.DAT", c.index);
    dir.Write("card.csv", LongCard(c.last));
    const auto expected = dir.Files();
    commands::CommandOptions options;
    options.card = dir.File("card.csv").string();
    options.dir = dir.File("").string();
    options.cp437_of = UnicodeToCp437;
    FailingFileSystem file_system(c.call, c.file, c.nth);
    std::ostringstream out, err;
    EXPECT_EQ(commands::RunImport(options, file_system, {out, err}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str(), "");
    EXPECT_TRUE(dir.Files() == expected) << err.str();
  }
}

}  // namespace
