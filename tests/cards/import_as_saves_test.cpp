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
#include "dogdb/dog_database.h"
#include "platform/cp437.h"
#include "race/dog_entry_image.h"

namespace {

using cards_testing::CardDirectory;

constexpr const char* kHeader =
    "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,starts\n";

std::string Race(const std::string& race, const std::vector<std::string>& names) {
  std::string rows;
  int post = 0;
  for (const std::string& name : names) {
    rows += race + ",12/22/26,E,5,SO,1650,30.00,A," + std::to_string(++post) + "," + name + ",4\n";
  }
  return rows;
}

// An index entry with bytes after its name that a fresh one would not have.
std::string Entry(const std::string& name, int record, char filler) {
  std::string entry(22, filler);
  entry[0] = static_cast<char>(name.size());
  entry.replace(1, name.size(), name);
  entry.replace(18, 4, std::string{static_cast<char>(record), 0, 0, 0});
  return entry;
}

std::string Records(int count) {
  std::string info;
  std::array<std::uint8_t, kDogEntryBytes> image;
  for (int i = 0; i < count; ++i) {
    DogEntry dog = BlankDogEntry();
    dog.Name = "OLD " + std::to_string(i);
    EncodeDogEntry(dog, image);
    info.append(image.begin(), image.end());
  }
  return info;
}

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
    platform::PosixFileSystem file_system;
    platform::DataDirectory files(file_system, saved.File("").string());
    cards::RefusalReport report("card");
    cards::ReadCardText(card, report, platform::UnicodeToCp437, [&](const cards::CardRace& c) {
      SaveDogs(std::span<const DogEntry>(&c.race.Dogs[1], static_cast<std::size_t>(c.race.DogCount)),
               files);
    });
    ASSERT_TRUE(report.empty());
  }
  const auto run = imported.WithCard(cards::RunImport, card);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(imported.Read("DOGINFO.DAT"), saved.Read("DOGINFO.DAT"));
  EXPECT_EQ(imported.Read("DOGINDEX.DAT"), saved.Read("DOGINDEX.DAT"));
}

TEST(ImportAsSaves, GivesTheBytesOfEachRaceSavedInTurn) {
  const std::string padded = Entry("ACE", 1, '\x7f') + Entry("OLD 0", 0, 'x') + Entry("ZED", 2, '#');
  const Start starts[] = {
      {"an empty database", "", ""},
      {"entries with bytes after their names", Records(3), padded},
      {"an index ending in part of an entry", Records(3), padded + "\x03" "AB"},
      {"dupe entries already there", Records(4),
       Entry("ACE", 1, 0) + Entry("ZED", 2, 0) + Entry("dupe", 0, 0) + Entry("dupe", 3, 0)},
  };
  const std::vector<std::string> cards = {
      // Known dogs only: each save leaves the index as it is.
      std::string(kHeader) + Race("R1", {"ZED", "ACE"}) + Race("R2", {"ACE", "OLD 0"}),
      // New dogs, a name twice in a race, a dog in two races, then known dogs only.
      std::string(kHeader) + Race("R1", {"NEW", "ACE", "NEW"}) + Race("R2", {"TWO", "TWO", "TWO"}) +
          Race("R3", {"NEW", "ZED"}) + Race("R4", {"ACE", "ZED"}),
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
