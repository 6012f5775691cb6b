// import against SaveDogs itself: the races of a card saved one after another with the save
// the menu uses, and the same card imported, give the same bytes, on databases a save treats
// in its own ways: entries with bytes after their names, an index ending in part of an entry,
// "dupe" entries already there, races of known dogs only, which leave the index alone.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cards/card_reader.h"
#include "cards_fixture.h"
#include "saves_fixture.h"
#include "dogdb/dog_database.h"
#include "base/cp437.h"
#include "race/dog_entry_image.h"

using namespace dogdb;

namespace {

using cards_testing::CardDirectory;
using cards_testing::IndexEntry;
using cards_testing::kSavesHeader;
using cards_testing::OldRecords;
using cards_testing::RaceOf;

struct Start {
  const char* what;
  std::string info, index;
};

void ExpectImportIsTheSaves(const Start& start, const std::string& card) {
  SCOPED_TRACE(start.what);
  const CardDirectory saved, imported;
  for (const CardDirectory* dir : {&saved, &imported}) {
    dir->Write("DOGINFO.DAT", start.info);
    dir->Write("DOGINDEX.DAT", start.index);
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
  EXPECT_EQ(imported.Read("DOGINFO.DAT"), saved.Read("DOGINFO.DAT"));
  EXPECT_EQ(imported.Read("DOGINDEX.DAT"), saved.Read("DOGINDEX.DAT"));
}

TEST(ImportAsSaves, GivesTheBytesOfEachRaceSavedInTurn) {
  const std::string padded =
      IndexEntry("ACE", 1, '\x7f') + IndexEntry("OLD 0", 0, 'x') + IndexEntry("ZED", 2, '#');
  const Start starts[] = {
      {"an empty database", "", ""},
      {"entries with bytes after their names", OldRecords(3), padded},
      {"an index ending in part of an entry", OldRecords(3), padded + "\x03" "AB"},
      {"dupe entries already there", OldRecords(4),
       IndexEntry("ACE", 1) + IndexEntry("ZED", 2) + IndexEntry("dupe", 0) + IndexEntry("dupe", 3)},
  };
  const std::vector<std::string> cards = {
      // Known dogs only: each save leaves the index as it is.
      std::string(kSavesHeader) + RaceOf("R1", {"ZED", "ACE"}) + RaceOf("R2", {"ACE", "OLD 0"}),
      // New dogs, a name twice in a race, a dog in two races, then known dogs only.
      std::string(kSavesHeader) + RaceOf("R1", {"NEW", "ACE", "NEW"}) +
          RaceOf("R2", {"TWO", "TWO", "TWO"}) + RaceOf("R3", {"NEW", "ZED"}) +
          RaceOf("R4", {"ACE", "ZED"}),
  };
  for (const Start& start : starts) {
    for (const std::string& card : cards) {
      // The known-dogs card needs ACE and ZED in the index.
      if (start.index.find("ACE") == std::string::npos && card.find("NEW") == std::string::npos) {
        continue;
      }
      ExpectImportIsTheSaves(start, card);
    }
  }
}

}  // namespace
