// Whole runs of handicapper on the headless platform: start-up, the data-file check, the menu's
// state machine with its boxes, and the exit with its memory statistics.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

#include "entry/run_state.h"
#include "platform/key_decoder.h"
#include "files/runtime_error.h"
#include "screen/image_store.h"
#include "shell/run_handicapper.h"
#include "support/handicapper_session.h"

namespace {

using testing_support::CellAttr;
using testing_support::CellsText;
using testing_support::DataDirectorySession;
using testing_support::ScreenLiteral;
namespace scan = platform::scan;

constexpr int kSelected = 0 + 16 * 7;  // a highlighted button: black on light grey
constexpr int kNormal = 7 + 16 * 1;    // light grey on blue

class HandicapperSession : public ::testing::Test {
 protected:
  DataDirectorySession run;
  MenuActions actions = DefaultMenuActions();
  int enter_data_calls = 0, predict_calls = 0, save_calls = 0, clear_calls = 0;

  void SetUp() override {
    actions.EnterData = [this] { ++enter_data_calls; };
    actions.Predict = [this] { ++predict_calls; };
    actions.SaveRaceDogs = [this] {
      ++save_calls;
      TheRunFlags.DataSaved = true;
    };
    actions.ClearRaceData = [this] { ++clear_calls; };
  }

  platform::HeadlessBackend& keys() { return run.keys(); }
  void Enter() { keys().Key(13); }
  void Right(int times = 1) {
    for (int i = 0; i < times; ++i) keys().Press(scan::kRight);
  }
  // Chooses menu item 1..5 from item 1.
  void Choose(int item) {
    Right(item - 1);
    Enter();
  }
  // Exit, confirmed, with no save question, then Enter at "Hit ENTER... ".
  void ExitAnsweringYes() {
    Choose(5);
    keys().Type("Y");
    Enter();
  }
  int Run() { return RunHandicapper(run.session.machine, actions); }

  // The number after `prefix` on the statistics screen.
  long long Statistic(const std::string& prefix) {
    for (const auto& frame : keys().Frames()) {
      for (int row = 1; row <= 25; ++row) {
        const std::string text = CellsText(frame.cells, row);
        if (text.rfind(prefix, 0) == 0) return std::stoll(text.substr(prefix.size()));
      }
    }
    ADD_FAILURE() << "no line " << prefix;
    return -1;
  }
};

TEST_F(HandicapperSession, EachMissingFileIsReportedByNameInCheckOrder) {
  struct Case {
    std::vector<const char*> removed;
    const char* reported;
  };
  const Case cases[] = {
      {{"DOGINFO.DAT"}, "DOGINFO.DAT"},   {{"DOGINDEX.DAT"}, "DOGINDEX.DAT"},
      {{"PPSCREEN.DAT"}, "PPSCREEN.DAT"}, {{"MENUSCRN.DAT"}, "MENUSCRN.DAT"},
      {{"TKREC.DAT"}, "TKREC.DAT"},       {{"TKREC.DAT", "DOGINDEX.DAT"}, "DOGINDEX.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    DataDirectorySession fresh;
    for (const char* name : c.removed) std::filesystem::remove(fresh.File(name));
    fresh.keys().Type("whatever");
    fresh.keys().Key(13);
    EXPECT_EQ(RunHandicapper(fresh.session.machine, actions), 1);
    const std::string directory = std::filesystem::canonical(fresh.session.files.path()).string();
    EXPECT_EQ(fresh.session.machine.closing_note,
              "handicapper: " + std::string(c.reported) + " is missing in " + directory +
                  "; lay out a data directory with: mkdata " + directory);
    // What was typed at the wait stands where the cursor was.
    std::string screen = ScreenLiteral(R"(
FILE is missing...
Make sure the following files are in this directory:
DOGINFO.DAT   DOGINDEX.DAT   TKREC.DAT
PPSCREEN.DAT   MENUSCRN.DAT

Hit ENTER to end program...
whatever


















)");
    EXPECT_EQ(fresh.session.ScreenText(), screen.replace(0, 4, c.reported));
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(fresh.session.AttrAt(1, row), 0x07) << row;
    EXPECT_EQ(fresh.keys().KeysLeft(), 0u);
    EXPECT_FALSE(ImageStoreReady());  // nothing was built
    EXPECT_FALSE(fresh.Showed(2, " Enter Data "));

    const auto tones = fresh.keys().Tones();
    ASSERT_EQ(tones.size(), 102u);
    for (int step = 0; step <= 100; ++step) {
      EXPECT_EQ(tones[step].hertz, 500 - step);
      EXPECT_EQ(tones[step].at_ms, 3 * step);
    }
    EXPECT_EQ(tones[101].hertz, 0);
    EXPECT_EQ(tones[101].at_ms, 303);
  }
}

TEST_F(HandicapperSession, AFileThatExistsButCannotBeOpenedCountsAsMissing) {
  std::filesystem::remove(run.File("MENUSCRN.DAT"));
  std::filesystem::create_symlink("nowhere.dat", run.File("MENUSCRN.DAT"));
  Enter();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(run.session.Row(1, 1, 26), "MENUSCRN.DAT is missing...");
}

TEST_F(HandicapperSession, AScreenImageOneByteShortIsAccepted) {
  std::filesystem::resize_file(run.File("MENUSCRN.DAT"), 3999);
  ExitAnsweringYes();
  EXPECT_EQ(Run(), 0);
  const auto& menu = keys().Frames().front().cells;
  EXPECT_EQ(CellsText(menu, 2, 14, 22), " Predict ");
  EXPECT_EQ(CellAttr(menu, 80, 25), 0);  // the byte the file lacks keeps the slot's contents
}

TEST_F(HandicapperSession, AnUnreadableScreenImageStopsWithItsRunTimeError) {
  std::filesystem::remove(run.File("PPSCREEN.DAT"));
  std::filesystem::create_directory(run.File("ppscreen.dat"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Runtime error 5: file access denied (ppscreen.dat)\n");
  EXPECT_EQ(keys().restores(), 1);
}

TEST_F(HandicapperSession, TheMenuWrapsAtBothEndsAndIgnoresUpAndDown) {
  keys().Press(scan::kLeft);  // from " Enter Data " to " Exit "
  Enter();
  keys().Type("N");
  Right();  // from " Enter Data " to " Predict "
  keys().Press(scan::kUp);
  keys().Press(scan::kDown);
  keys().Type("x");  // plain keys are ignored by the button
  keys().Press(scan::kLeft);
  keys().Press(scan::kLeft);  // " Exit " again
  Right();                    // wraps to " Enter Data "
  keys().Press(scan::kLeft);  // " Exit "
  Enter();
  keys().Type("y");
  Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(run.TimesShown(14, "to EXIT the program?"), 2);
  EXPECT_EQ(enter_data_calls + predict_calls + save_calls + clear_calls, 0);

  // The highlighted item at each wait of the menu, in order.
  std::vector<int> highlighted;
  for (const auto& frame : keys().Frames()) {
    if (CellsText(frame.cells, 14).find("EXIT") != std::string::npos) continue;
    const int columns[] = {1, 14, 24, 36, 49};
    for (int item = 0; item < 5; ++item) {
      if (CellAttr(frame.cells, columns[item] + 1, 2) == kSelected) {
        if (highlighted.empty() || highlighted.back() != item + 1) highlighted.push_back(item + 1);
      }
    }
  }
  const std::vector<int> expected = {1, 5, 1, 2, 1, 5, 1, 5};
  EXPECT_EQ(highlighted, expected);
}

TEST_F(HandicapperSession, TheMenuComesBackOnItsBackgroundWithItemOneSelected) {
  Choose(2);  // Predict with no data: a notice
  Choose(4);  // Clear with no data
  ExitAnsweringYes();
  EXPECT_EQ(Run(), 0);
  std::ifstream in(run.File("MENUSCRN.DAT"), std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int menus = 0;
  for (const auto& frame : keys().Frames()) {
    if (CellsText(frame.cells, 13).find("No data") != std::string::npos) continue;
    if (CellsText(frame.cells, 14).find("EXIT") != std::string::npos) continue;
    if (!testing_support::RowShows(frame.cells, 2, "Enter Data")) continue;
    if (CellAttr(frame.cells, 2, 2) != kSelected) continue;  // moving along the bar
    ++menus;
    // Everything but the selected button is the stored background, byte for byte.
    for (int i = 0; i < 4000; ++i) {
      const int column = (i / 2) % 80 + 1, row = i / 160 + 1;
      if (row == 2 && column <= 12) continue;
      ASSERT_EQ(frame.cells[i], static_cast<std::uint8_t>(image[i])) << "cell " << column << "," << row;
    }
    EXPECT_EQ(CellAttr(frame.cells, 15, 2), kNormal);
  }
  EXPECT_GE(menus, 3);
}

TEST_F(HandicapperSession, WithoutDataPredictSaveAndClearOnlySayNoDataInMemory) {
  Choose(2);
  Choose(3);
  Choose(4);
  ExitAnsweringYes();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(run.TimesShown(13, "No data in memory..."), 3);
  EXPECT_EQ(predict_calls + save_calls + clear_calls, 0);
  EXPECT_FALSE(run.Showed(16, "Save it to disk?"));
}

TEST_F(HandicapperSession, SavingAsksOnceThenSaysAlreadySaved) {
  Choose(1);  // Enter Data
  Choose(3);
  keys().Type("y");  // "Write current data to disk?"
  Choose(3);         // no question the second time
  Choose(2);         // Predict runs with data in memory
  ExitAnsweringYes();  // saved: no save question
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(enter_data_calls, 1);
  EXPECT_EQ(save_calls, 1);
  EXPECT_EQ(predict_calls, 1);
  EXPECT_EQ(run.TimesShown(13, "Write current data"), 1);
  EXPECT_TRUE(run.Showed(14, "to disk?"));
  EXPECT_EQ(run.TimesShown(13, "Saving to disk..."), 1);
  EXPECT_EQ(run.TimesShown(13, "Data already saved..."), 1);
  EXPECT_FALSE(run.Showed(15, "Save it to disk?"));
}

// A save that fails (here: the disk is full) shows what failed and keeps the race unsaved, from
// the menu and from the exit alike; the exit goes back to the menu instead of ending.
TEST_F(HandicapperSession, AFailedSaveShowsItsAlertAndLeavesTheRaceUnsaved) {
  int failures_left = 2;
  actions.SaveRaceDogs = [&] {
    ++save_calls;
    TheRunFlags.DataSaved = true;
    if (failures_left-- > 0) throw files::RuntimeError(101, "dogindex.tmp", ENOSPC);
  };
  Choose(1);         // Enter Data
  Choose(3);         // Save Data: fails
  keys().Type("y");
  keys().Type(" ");  // the alert
  Choose(5);         // Exit: its save fails too, and the menu is back
  keys().Type("y");
  keys().Type("y");
  keys().Type(" ");
  Choose(3);         // Save Data still asks; saved now
  keys().Type("y");
  ExitAnsweringYes();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(keys().KeysLeft(), 0u);
  EXPECT_EQ(save_calls, 3);
  EXPECT_EQ(run.TimesShown(12, "Save failed."), 2);
  EXPECT_TRUE(run.Showed(13, "DOGINDEX.TMP: disk full."));
  EXPECT_TRUE(run.Showed(14, "ANY KEY to continue..."));
  EXPECT_EQ(run.TimesShown(13, "Write current data"), 2);
  EXPECT_FALSE(run.Showed(13, "Data already saved..."));
  EXPECT_EQ(run.TimesShown(15, "Save it to disk?"), 1);
  EXPECT_TRUE(TheRunFlags.DataSaved);
}

TEST_F(HandicapperSession, ASaveAnsweredNoLeavesTheExitAskingToSave) {
  Choose(1);
  Choose(3);
  keys().Type("n");
  Choose(5);
  keys().Type("y");  // exit
  keys().Type("y");  // "Save it to disk?"
  Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(save_calls, 1);
  EXPECT_TRUE(run.Showed(11, "Last data entered is"));
  EXPECT_TRUE(run.Showed(15, "Save it to disk?"));
}

TEST_F(HandicapperSession, ClearingAfterASaveLeavesNothingToSave) {
  Choose(1);
  Choose(3);
  keys().Type("y");
  Choose(4);
  keys().Type("y");  // "Are you sure you want to clear all data in memory?"
  Choose(3);
  Choose(1);  // Enter Data again: unsaved even though nothing changed
  Choose(4);
  keys().Type("n");  // clearing declined: the data stays
  Choose(5);
  keys().Type("y");
  keys().Type("n");  // "Save it to disk?" answered no: it ends all the same
  Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(clear_calls, 1);
  EXPECT_EQ(save_calls, 1);
  EXPECT_EQ(run.TimesShown(13, "Clearing memory..."), 1);
  EXPECT_EQ(run.TimesShown(13, "No data in memory..."), 1);
  EXPECT_EQ(run.TimesShown(11, "Are you sure you want"), 2);
  EXPECT_TRUE(run.Showed(15, "Save it to disk?"));
  EXPECT_TRUE(run.Showed(12, "Program terminating..."));
}

TEST_F(HandicapperSession, ExitAnsweredNoReturnsToTheMenu) {
  Choose(5);
  keys().Type("n");
  keys().Press(scan::kLeft);
  Enter();
  keys().Type("y");
  Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(run.TimesShown(14, "to EXIT the program?"), 2);
}

TEST_F(HandicapperSession, TheExitShowsTheMemoryStatisticsWithEverythingFreed) {
  ExitAnsweringYes();
  EXPECT_EQ(Run(), 0);
  const long long early = Statistic("Early memory was: ");
  const long long init = Statistic("After InitAll it was: ");
  EXPECT_LT(init, early);
  EXPECT_EQ(Statistic("Memory now: "), early);
  EXPECT_EQ(Statistic("Total PP lines eval = "), 0);
  EXPECT_TRUE(run.Showed(12, "Program terminating..."));
  EXPECT_TRUE(run.Showed(7, "Hit ENTER... "));
  // The statistics stand at the top left, light grey on black, with the cursor back.
  bool found = false;
  for (const auto& frame : keys().Frames()) {
    if (CellsText(frame.cells, 1).rfind("Early memory was: ", 0) != 0) continue;
    found = true;
    EXPECT_EQ(CellsText(frame.cells, 5), std::string(80, ' '));
    EXPECT_EQ(CellsText(frame.cells, 6), std::string(80, ' '));
    EXPECT_EQ(CellsText(frame.cells, 7, 1, 13), "Hit ENTER... ");
    EXPECT_EQ(CellAttr(frame.cells, 1, 1), 0x07);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(run.session.console.CursorVisible());
  EXPECT_EQ(run.session.ScreenText(), std::string(25, '\n'));  // cleared at the very end
}

// Nine dogs of six lines make 54 at most: a count outside 0 to 54 is shown as 0.
struct LinesEvaluated {
  int counted, shown;
};
void PrintTo(const LinesEvaluated& lines, std::ostream* out) { *out << lines.counted; }

class PPLinesEvaluated : public HandicapperSession,
                         public ::testing::WithParamInterface<LinesEvaluated> {};

TEST_P(PPLinesEvaluated, AboveFiftyFourOrBelowZeroShowsAsZero) {
  const int counted = GetParam().counted;
  actions.Predict = [counted] { TheRunFlags.PPLinesEvaluated = counted; };
  Choose(1);
  Choose(2);
  Choose(5);
  keys().Type("y");
  keys().Type("n");
  Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Statistic("Total PP lines eval = "), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(HandicapperSession, PPLinesEvaluated,
                         ::testing::Values(LinesEvaluated{54, 54}, LinesEvaluated{55, 0},
                                           LinesEvaluated{-1, 0}));

}  // namespace
