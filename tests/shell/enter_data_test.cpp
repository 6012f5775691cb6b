// " Enter Data " through the menu: the opening questions in each state, the ring of
// past-performance pages, and the dog summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "entry/race_data.h"
#include "platform/key_decoder.h"
#include "shell/run_handicapper.h"
#include "support/handicapper_session.h"
#include "support/race_script.h"

namespace {

using testing_support::CellsText;
using testing_support::DataDirectorySession;
using testing_support::KeyScript;
namespace scan = platform::scan;

const testing_support::TypedRace kRace = testing_support::SampleRace();

// A new race: header and dogs typed, every page left at once, the summary ended.
KeyScript NewRace() {
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(kRace)).Then(testing_support::NewDogKeys(kRace));
  keys.Press(scan::kCtrlF10).Enter();
  return keys;
}

// Enter Data on the race kept in memory: every screen accepts what it holds.
KeyScript KeptRace() {
  KeyScript keys;
  keys.Press(scan::kF10).Press(scan::kF10).Press(scan::kCtrlF10).Enter();
  return keys;
}

KeyScript ExitWithoutSaving() {
  KeyScript keys;
  keys.Press(scan::kLeft).Enter().Type("y").Type("n").Enter();
  return keys;
}

class EnterDataTest : public ::testing::Test {
 protected:
  DataDirectorySession run;

  void Run(const KeyScript& keys) {
    keys.To(run.keys());
    ASSERT_EQ(RunHandicapper(run.session.machine), 0);
    EXPECT_EQ(run.keys().KeysLeft(), 0u);
  }
  // The confirmation and notice lines shown, in order (row 11 to 15 of the boxes).
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    const char* texts[] = {"Data in memory...", "Save to disk?", "Keep old data?",
                           "Saving to disk...", "Clearing memory...", "Not found..."};
    for (const auto& frame : run.session.backend.Frames()) {
      for (const char* text : texts) {
        for (int row = 11; row <= 15; ++row) {
          if (testing_support::RowShows(frame.cells, row, text) &&
              (shown.empty() || shown.back() != text)) {
            shown.push_back(text);
          }
        }
      }
    }
    return shown;
  }
  // The boxes shown from the first "Data in memory..." on.
  std::vector<std::string> BoxesFromTheQuestion() const {
    const auto boxes = Boxes();
    const auto first = std::find(boxes.begin(), boxes.end(), std::string("Data in memory..."));
    return std::vector<std::string>(first, boxes.end());
  }
  bool RaceInfoShowsBlankDate() const {
    for (const auto& frame : run.session.backend.Frames()) {
      if (testing_support::RowShows(frame.cells, 2, " RACE INFO ") &&
          CellsText(frame.cells, 11, 8, 15) == "00/00/00") {
        return true;
      }
    }
    return false;
  }
};

TEST_F(EnterDataTest, TheFirstTimeNothingIsAskedAndTheScreensStartBlank) {
  Run(KeyScript().Then(NewRace()).Then(ExitWithoutSaving()));
  // Three new names say "Not found..." (runs of one frame each count once per dog).
  EXPECT_EQ(run.TimesShown(13, "Not found..."), 3);
  EXPECT_FALSE(run.Showed(11, "Data in memory..."));
  EXPECT_FALSE(run.Showed(15, "Keep old data?"));
  EXPECT_TRUE(RaceInfoShowsBlankDate());
}

TEST_F(EnterDataTest, UnsavedDataAnsweredNoTwiceIsClearedWithANoticeBeforeTheScreens) {
  KeyScript keys = NewRace();
  keys.Enter().Type("n").Type("n");  // Save to disk? N, Keep old data? N
  keys.Then(testing_support::RaceInfoKeys(kRace)).Then(testing_support::NewDogKeys(kRace));
  keys.Press(scan::kCtrlF10).Enter().Then(ExitWithoutSaving());
  Run(keys);
  const auto boxes = BoxesFromTheQuestion();
  ASSERT_GE(boxes.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 5),
            (std::vector<std::string>{"Data in memory...", "Save to disk?", "Keep old data?",
                                      "Clearing memory...", "Not found..."}));
}

TEST_F(EnterDataTest, UnsavedDataSavedThenNotKeptIsClearedWithoutANotice) {
  KeyScript keys = NewRace();
  keys.Enter().Type("y").Type("n");  // Save to disk? Y, Keep old data? N
  keys.Then(testing_support::RaceInfoKeys(kRace)).Then(testing_support::RecallDogKeys(kRace));
  keys.Press(scan::kCtrlF10).Enter().Then(ExitWithoutSaving());
  Run(keys);
  const auto boxes = BoxesFromTheQuestion();
  ASSERT_GE(boxes.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 4),
            (std::vector<std::string>{"Data in memory...", "Save to disk?", "Saving to disk...",
                                      "Keep old data?"}));
  EXPECT_FALSE(run.Showed(13, "Clearing memory..."));
  EXPECT_EQ(std::filesystem::file_size(run.File("DOGINDEX.DAT")), 3u * 22u);
}

// A directory in the way of dogindex.tmp fails the save asked for before new data: the race is
// not offered for clearing, the screens show it kept, and it is still unsaved at the exit.
TEST_F(EnterDataTest, AFailedSaveBeforeNewDataKeepsTheRaceForTheScreens) {
  std::filesystem::create_directory(run.File("dogindex.tmp"));
  KeyScript keys = NewRace();
  keys.Enter().Type("y").Type(" ");  // Save to disk? Y; the alert
  keys.Then(KeptRace());
  keys.Press(scan::kLeft).Enter().Type("y").Type("n").Enter();  // asked to save at the exit
  Run(keys);
  const auto boxes = BoxesFromTheQuestion();
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 3),
            (std::vector<std::string>{"Data in memory...", "Save to disk?", "Saving to disk..."}));
  EXPECT_TRUE(run.Showed(13, "DOGINDEX.TMP: a directory."));
  EXPECT_FALSE(run.Showed(15, "Keep old data?"));
  EXPECT_TRUE(run.Showed(15, "Save it to disk?"));
  EXPECT_EQ(DogTable[3].Name.view(), "CHARLIE CHASE");
  EXPECT_EQ(std::filesystem::file_size(run.File("DOGINDEX.DAT")), 0u);
}

TEST_F(EnterDataTest, SavedDataOnlyAsksToKeepItAndKeptDataIsShownAgain) {
  KeyScript keys = NewRace();
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");  // Save Data
  keys.Enter().Type("y").Then(KeptRace()).Then(ExitWithoutSaving());
  Run(keys);
  EXPECT_FALSE(run.Showed(11, "Data in memory..."));
  EXPECT_EQ(run.TimesShown(15, "Keep old data?"), 1);
  EXPECT_EQ(RaceInfo.Date.view(), "12/22/26");
  EXPECT_EQ(DogTable[3].Name.view(), "CHARLIE CHASE");
}

TEST_F(EnterDataTest, PagesGoRoundTheDogsInARing) {
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(kRace)).Then(testing_support::NewDogKeys(kRace));
  keys.Press(scan::kPgDn).Press(scan::kPgDn).Press(scan::kPgDn).Press(scan::kPgUp);
  keys.Press(scan::kPgDn).Press(scan::kCtrlF10).Enter();  // Ctrl+F10 on dog 2 of 3
  Run(keys.Then(ExitWithoutSaving()));
  std::vector<std::string> posts;
  for (const auto& frame : run.keys().Frames()) {
    const std::string post = CellsText(frame.cells, 1, 30, 39);
    if (post.rfind("POST: ", 0) != 0 && post.rfind(" POST: ", 0) != 0) continue;
    if (posts.empty() || posts.back() != post) posts.push_back(post);
  }
  ASSERT_EQ(posts.size(), 6u);
  const char* shown[] = {"1", "2", "3", "1", "3", "1"};
  for (int i = 0; i < 6; ++i) EXPECT_NE(posts[i].find(std::string("POST: ") + shown[i]), std::string::npos) << i;
  EXPECT_EQ(CurrentDog, 2);  // one past the dog Ctrl+F10 left
}

TEST_F(EnterDataTest, CtrlF10OnDogTwoOfThreeLeavesCurrentDogThree) {
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(kRace)).Then(testing_support::NewDogKeys(kRace));
  keys.Press(scan::kPgDn).Press(scan::kCtrlF10).Enter();
  Run(keys.Then(ExitWithoutSaving()));
  EXPECT_EQ(CurrentDog, 3);
}

TEST_F(EnterDataTest, TheSummaryListsEachDogsLastRaceAndZeroDaysForABlankDate) {
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(kRace)).Then(testing_support::NewDogKeys(kRace));
  // Dog 1 gets one dated line along the line method; dogs 2 and 3 none.
  keys.Press(scan::kF9).Type("121526").Type("E").Type("SO").Type("1650").Type("3030").Type("720");
  keys.Type("4").Type("3").Type("2").Type("2").Enter().Type("2").Type("1").Enter().Type("1");
  keys.Type("015").Type("3040").Type("0350").Type("A").Enter().Enter().Type("I");
  keys.Press(scan::kCtrlF10);
  keys.Press(scan::kF1).Enter();  // a function key does nothing on the summary
  Run(keys.Then(ExitWithoutSaving()));
  const testing_support::ScreenCells* summary = nullptr;
  for (const auto& frame : run.keys().Frames()) {
    if (CellsText(frame.cells, 1, 24, 31) == "LAST RAN") summary = &frame.cells;
  }
  ASSERT_NE(summary, nullptr);
  // Text placed at its columns on an empty row.
  auto row = [](std::initializer_list<std::pair<int, const char*>> texts) {
    std::string line(80, ' ');
    for (const auto& [column, text] : texts) line.replace(column - 1, std::string(text).size(), text);
    return line;
  };
  EXPECT_EQ(CellsText(*summary, 1),
            row({{1, "P"}, {5, "DOGNAME          "}, {24, "LAST RAN"}, {36, "DIST"}, {43, "FIN"},
                 {49, " ART "}, {57, "GD"}}));
  EXPECT_EQ(testing_support::CellAttr(*summary, 24, 1), 2);  // green on black
  EXPECT_EQ(CellsText(*summary, 3),
            row({{1, "1"}, {5, "ALPHA ARROW"}, {29, "7"}, {36, "1650"}, {44, "1"}, {49, "30.40"},
                 {57, "A"}}));
  EXPECT_EQ(CellsText(*summary, 5, 1, 40), row({{1, "2"}, {5, "BRAVO BELLE"}, {29, "0"}, {36, "    "}}).substr(0, 40));
  EXPECT_EQ(CellsText(*summary, 7, 1, 30), row({{1, "3"}, {5, "CHARLIE CHASE"}, {29, "0"}}).substr(0, 30));
  EXPECT_EQ(CellsText(*summary, 9, 1, 80), std::string(80, ' '));
  EXPECT_TRUE(testing_support::RowShows(*summary, 25, "ENTER"));
}

}  // namespace
