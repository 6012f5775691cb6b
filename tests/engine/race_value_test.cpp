// The engine with no screen at all: the sample race as a Race value, rated against TKREC.DAT and
// saved into the dog database of a directory on disk, with no platform, console or form built.
// Every figure, place, pick, printed byte and saved byte is the whole-program run's.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "dogdb/dog_database.h"
#include "handicap/categories.h"
#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "handicap/printout.h"
#include "files/file_system.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "support/file_bytes.h"
#include "support/race_script.h"
#include "support/temp_dir.h"
#include "tracks/track_records.h"

using namespace dogdb;

namespace {

using testing_support::FileBytes;

class RaceValueTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  files::PosixFileSystem file_system;
  files::DataDirectory files{file_system, dir.path().string()};
  race::Race race = testing_support::SampleRaceValue();

  void SetUp() override {
    // An empty dog database and 64 tracks with no record; SO holds 1650 feet in 30.00, as in
    // the whole-program run.
    std::ofstream(dir.path() / "DOGINFO.DAT", std::ios::binary);
    std::ofstream(dir.path() / "DOGINDEX.DAT", std::ios::binary);
    std::ofstream(dir.path() / "TKREC.DAT", std::ios::binary) << std::string(64 * 78, '\0');
    std::array<Text<4>, tracks::kTrackRecordEntries> distances{};
    std::array<Text<5>, tracks::kTrackRecordEntries> records{};
    distances[0] = "1650";
    records[0] = "30.00";
    tracks::TrackRecords(files).Write(testing_support::kSampleTrack, distances, records);
  }
};

// The seven figures as the figures screen shows them from column 28 to 75.
std::string FiguresRow(const handicap::DogFigures& dog) {
  std::string row;
  for (const handicap::Category& category : handicap::kCategories) {
    if (!row.empty()) row += ' ';
    row += handicap::FigureText(dog.*category.figure, handicap::kFigureWidth);
  }
  return row;
}

TEST_F(RaceValueTest, RatesRanksPicksAndPrintsAsTheWholeProgramDoes) {
  const handicap::CategoryFigures figures =
      handicap::ComputeCategoryFigures(race, tracks::TrackRecords(files));
  EXPECT_EQ(figures.LinesRated, 6);
  const std::string expected_figures[] = {
      " 30.50  30.40   7.50   2.00  40.00  20.00  10.00",
      " 30.75  30.70   6.00  -1.00  12.50  37.50  25.00",
      " 30.95  30.90   4.50   3.00  33.33  33.33   0.00",
  };
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(FiguresRow(figures.Dogs[slot]), expected_figures[slot - 1]) << slot;
  }

  const handicap::Ranking ranking =
      handicap::RankDogs(race, handicap::ComputeFinalScores(race, figures.Dogs));
  const auto& places = testing_support::kSamplePlaces;
  for (int place = 1; place <= 3; ++place) {
    EXPECT_EQ(ranking[place].Post, places[place - 1].post);
    EXPECT_EQ(ranking[place].Name, places[place - 1].name);
    EXPECT_EQ(handicap::FigureText(ranking[place].Score, handicap::kScoreWidth),
              places[place - 1].score);
  }

  const handicap::BetPicks picks = handicap::ChooseBets(race, ranking);
  for (std::size_t line = 0; line < std::size(handicap::kPickLines); ++line) {
    EXPECT_EQ(handicap::PickText(handicap::kPickLines[line], picks),
              testing_support::kSamplePicks[line]);
  }

  const std::string header = handicap::RaceHeaderLine(race.Header);
  EXPECT_EQ(header, testing_support::kSampleHeader);
  EXPECT_EQ(handicap::PrintoutText(race, header, ranking, picks),
            testing_support::SamplePrintout());
}

TEST_F(RaceValueTest, SavesTheBytesTheWholeProgramSaves) {
  SaveDogs(std::span(race.Dogs.begin(), 3), files);
  EXPECT_EQ(FileBytes(dir.path() / "DOGINFO.DAT"), testing_support::SampleDogInfo(race));
  EXPECT_EQ(FileBytes(dir.path() / "DOGINDEX.DAT"), testing_support::SampleDogIndex());

  // And each dog loads back whole by its name.
  for (int slot = 1; slot <= 3; ++slot) {
    const std::optional<race::DogEntry> loaded = LoadDog(files, race.Dogs[slot].Name.view());
    ASSERT_TRUE(loaded.has_value()) << slot;
    EXPECT_EQ(*loaded, race.Dogs[slot]);
  }
  EXPECT_FALSE(LoadDog(files, "DELTA DAWN").has_value());
}

}  // namespace
