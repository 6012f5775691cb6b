// A whole race typed from the keyboard through the real menu: Enter Data, Predict (both screens
// and the printout), Save, Exit with the statistics; then a second run that recalls the dogs.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "entry/race_in_memory.h"
#include "platform/key_decoder.h"
#include "race/dog_entry_image.h"
#include "shell/run_handicapper.h"
#include "support/file_bytes.h"
#include "support/handicapper_session.h"
#include "support/race_script.h"

namespace {

using testing_support::FileBytes;

using testing_support::CellsText;
using testing_support::DataDirectorySession;
using testing_support::KeyScript;
namespace scan = platform::scan;

// The frame that shows `text` on `row`; fails the test when there is none.
const testing_support::ScreenCells* FrameShowing(const DataDirectorySession& run, int row,
                                                 const std::string& text) {
  for (const auto& frame : run.session.backend.Frames()) {
    if (testing_support::RowShows(frame.cells, row, text)) return &frame.cells;
  }
  ADD_FAILURE() << "no frame shows \"" << text << "\" on row " << row;
  return nullptr;
}

long long Statistic(const DataDirectorySession& run, const std::string& prefix) {
  for (const auto& frame : run.session.backend.Frames()) {
    for (int row = 1; row <= 25; ++row) {
      const std::string text = CellsText(frame.cells, row);
      if (text.rfind(prefix, 0) == 0) return std::stoll(text.substr(prefix.size()));
    }
  }
  ADD_FAILURE() << "no line " << prefix;
  return -1;
}

std::array<std::uint8_t, race::kDogEntryBytes> Image(const race::DogEntry& dog) {
  std::array<std::uint8_t, race::kDogEntryBytes> image{};
  race::EncodeDogEntry(dog, image);
  return image;
}

TEST(WholeRace, TypedPredictedPrintedSavedAndRecalledNextTime) {
  const testing_support::TypedRace race = testing_support::SampleRace();
  DataDirectorySession first;
  testing_support::WriteSampleTrackRecord(first.File("TKREC.DAT"));

  KeyScript keys = testing_support::EnterNewRaceKeys(race);
  keys.Press(scan::kRight).Enter();  // Predict
  keys.Enter().Enter();              // past both screens
  keys.Type("y");                    // print the picks
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");  // Save Data
  keys.Press(scan::kLeft).Enter().Type("y").Enter();               // Exit
  keys.To(first.keys());
  ASSERT_EQ(RunHandicapper(first.session.machine), 0);
  EXPECT_EQ(first.keys().KeysLeft(), 0u);

  // The category figures, worked out by hand: every adjusted time is its running time.
  const auto* figures = FrameShowing(first, 21, " ADJUSTED CATEGORY FIGURES ");
  ASSERT_NE(figures, nullptr);
  const std::string expected_figures[] = {
      " 30.50  30.40   7.50   2.00  40.00  20.00  10.00",
      " 30.75  30.70   6.00  -1.00  12.50  37.50  25.00",
      " 30.95  30.90   4.50   3.00  33.33  33.33   0.00",
  };
  const char* names[] = {"ALPHA ARROW", "BRAVO BELLE", "CHARLIE CHASE"};
  for (int dog = 0; dog < 3; ++dog) {
    EXPECT_EQ(CellsText(*figures, dog + 3, 2, 2), std::to_string(dog + 1));
    EXPECT_EQ(CellsText(*figures, dog + 3, 6, 5 + static_cast<int>(std::string(names[dog]).size())),
              names[dog]);
    EXPECT_EQ(CellsText(*figures, dog + 3, 28, 75), expected_figures[dog]) << names[dog];
  }

  // Final scores by hand.
  const auto* scores = FrameShowing(first, 21, " ADJUSTED FINAL SCORES ");
  ASSERT_NE(scores, nullptr);
  const std::string header = testing_support::kSampleHeader;
  EXPECT_EQ(CellsText(*scores, 2, 1, static_cast<int>(header.size())), header);
  const auto& places = testing_support::kSamplePlaces;
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(CellsText(*scores, p + 7, 2, 2), places[p].post);
    EXPECT_EQ(CellsText(*scores, p + 7, 28, 34), places[p].score);
  }
  const auto& picks = testing_support::kSamplePicks;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CellsText(*scores, 18 + i, 2, 1 + static_cast<int>(std::string(picks[i]).size())),
              picks[i]);
  }

  // The printout, byte for byte.
  EXPECT_EQ(first.keys().Printed(), testing_support::SamplePrintout());

  // The exit's statistics: everything given back, six rated lines.
  const long long early = Statistic(first, "Early memory was: ");
  EXPECT_LT(Statistic(first, "After InitAll it was: "), early);
  EXPECT_EQ(Statistic(first, "Memory now: "), early);
  EXPECT_EQ(Statistic(first, "Total PP lines eval = "), 6);

  // The database: three entries in name order pointing at the three records.
  const std::string index = FileBytes(first.File("DOGINDEX.DAT"));
  ASSERT_EQ(index.size(), 3u * 22u);
  EXPECT_EQ(FileBytes(first.File("DOGINFO.DAT")).size(), 3u * race::kDogEntryBytes);
  for (int i = 0; i < 3; ++i) {
    const std::string name = names[i];
    EXPECT_EQ(static_cast<std::size_t>(index[i * 22u]), name.size());
    EXPECT_EQ(index.substr(i * 22u + 1, name.size()), name);
  }
  // The race in memory is the engine's sample race value, byte for byte, and so are the files.
  const race::Race expected = testing_support::SampleRaceValue();
  EXPECT_EQ(TheRace.Header, expected.Header);
  EXPECT_EQ(TheRace.DogCount, expected.DogCount);
  EXPECT_EQ(TheRace.TrackRecordValue, expected.TrackRecordValue);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(Image(TheRace.Dogs[slot]), Image(expected.Dogs[slot])) << names[slot - 1];
  }
  EXPECT_EQ(FileBytes(first.File("DOGINFO.DAT")), testing_support::SampleDogInfo(expected));
  EXPECT_EQ(index, testing_support::SampleDogIndex());
  std::array<std::array<std::uint8_t, race::kDogEntryBytes>, 3> entered{};
  for (int slot = 1; slot <= 3; ++slot) entered[slot - 1] = Image(TheRace.Dogs[slot]);
  EXPECT_EQ(TheRace.Dogs[1].PP[0].RaceDate.view(), "12/15/26");
  EXPECT_EQ(TheRace.Dogs[1].PP[0].ActualTime.view(), "30.40");
  EXPECT_EQ(TheRace.Dogs[3].Whelp.view(), "01/24");

  // Next time: the same header, and each dog recalled by its name alone.
  DataDirectorySession second;
  for (const char* name : {"DOGINFO.DAT", "DOGINDEX.DAT", "TKREC.DAT"}) {
    std::filesystem::copy_file(first.File(name), second.File(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
  KeyScript recall;
  recall.Enter().Then(testing_support::RaceInfoKeys(race)).Then(testing_support::RecallDogKeys(race));
  recall.Press(scan::kCtrlF10).Enter();                       // leave the pages, the summary
  recall.Press(scan::kLeft).Enter().Type("y").Type("n").Enter();  // Exit without saving
  recall.To(second.keys());
  ASSERT_EQ(RunHandicapper(second.session.machine), 0);
  EXPECT_EQ(second.keys().KeysLeft(), 0u);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(Image(TheRace.Dogs[slot]), entered[slot - 1]) << names[slot - 1];
  }
}

}  // namespace
