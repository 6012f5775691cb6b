// The whole race on the real binary under a pseudo-terminal, typed as xterm sends the keys:
// the printout lands in LPT1.PRN, the dogs in the database, and the terminal is given back.
// Then the same race in an 80 x 24 terminal, the most common default window, screen by screen:
// each shows its status line on the last row and the row the cursor is on, and the printout
// and the files are exactly those of 80 x 25.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "data_layout/data_layout.h"
#include "platform/key_decoder.h"
#include "support/file_bytes.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FileBytes;
using testing_support::KeyScript;
using testing_support::PtyRun;
using testing_support::Terminal;
using testing_support::WaitForText;
namespace scan = platform::scan;

constexpr int kRows = 24;
constexpr int kHighlight = 0 + 16 * 7;  // black on light grey: the box being edited

// Waits until `text` shows on the last row of the 24 and the cell under the cursor is the
// highlighted box (the screen is editing, and the user sees where).
void ExpectStatusAndCursor(PtyRun& run, const std::string& status, bool cursor_in_box = true) {
  const bool shown = run.ReadUntil([&](const Terminal& t) {
    return t.RowText(kRows).find(status) != std::string::npos &&
           (!cursor_in_box || (t.cursor_visible() && t.cursor_row() <= kRows &&
                               t.Attribute(t.cursor_column(), t.cursor_row()) == kHighlight));
  });
  EXPECT_TRUE(shown) << "status \"" << status << "\"\n"
                     << testing_support::Picture(run.terminal(), kRows);
}

// The race typed at 80 x 24, screen by screen; its printout and files must be those in `tall`.
void ExpectTheSameRaceAt80x24(const testing_support::TypedRace& race,
                              const std::filesystem::path& tall) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string(), 80, kRows});
  ExpectStatusAndCursor(run, "Left/Right choose an item", false);
  EXPECT_EQ(run.terminal().RowText(1).find("GREYHOUND RACE HANDICAPPER"), 27u);
  EXPECT_EQ(run.terminal().RowText(2).find(" Enter Data "), 0u);
  EXPECT_EQ(run.terminal().Attribute(2, 2), kHighlight);

  run.Send("\r");
  WaitForText(run, "RACE INFO");
  ExpectStatusAndCursor(run, "F10 : Accept");
  EXPECT_NE(run.terminal().RowText(run.terminal().cursor_row()).find("00/00/00"),
            std::string::npos);

  run.Send(testing_support::RaceInfoKeys(race).Xterm());
  WaitForText(run, "DOGNAME");
  ExpectStatusAndCursor(run, "F10 : Accept");

  run.Send(testing_support::NewDogKeys(race).Xterm());
  WaitForText(run, "PAST PERFORMANCES");
  ExpectStatusAndCursor(run, "Ctrl+F10 Done");
  EXPECT_NE(run.terminal().RowText(run.terminal().cursor_row()).find("00/00/00"),
            std::string::npos);
  // A help box, over the screen and whole.
  run.Send("\x1bOP");
  WaitForText(run, "T = time (A E S M)  TK = track");
  WaitForText(run, "and ab = lengths ahead/behind.");
  run.Send("   ");
  ExpectStatusAndCursor(run, "Ctrl+F10 Done");

  run.Send(testing_support::PastPerformanceKeys(race).Xterm());
  WaitForText(run, "LAST RAN");  // the summary
  ExpectStatusAndCursor(run, "Hit ENTER to continue...", false);
  WaitForText(run, "CHARLIE CHASE");

  run.Send("\r\x1b[C\r");  // back at the menu: Predict
  WaitForText(run, "ADJUSTED CATEGORY FIGURES");
  ExpectStatusAndCursor(run, "Hit ENTER to continue...", false);
  EXPECT_TRUE(run.terminal().Shows(" Post      Dog              Avg    Best"));
  run.Send("\r");
  WaitForText(run, "ADJUSTED FINAL SCORES");
  ExpectStatusAndCursor(run, "Hit ENTER to continue...", false);
  WaitForText(run, "Trifecta Box: No Bet");
  run.Send("\r");
  WaitForText(run, "Print Picks?");  // the confirmation box
  WaitForText(run, "Printer: Online");
  run.Send("y");
  ExpectStatusAndCursor(run, "Left/Right choose an item", false);
  run.Send(KeyScript().Press(scan::kRight).Press(scan::kRight).Enter().Type("y").Xterm());
  run.Send(KeyScript().Press(scan::kLeft).Enter().Type("y").Xterm());
  WaitForText(run, "Hit ENTER... ");
  WaitForText(run, "Memory now: ");
  run.Send("\r");
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(60));
  EXPECT_TRUE(run.terminal().unknown().empty());

  for (const char* name : {"LPT1.PRN", "DOGINDEX.DAT", "DOGINFO.DAT"}) {
    EXPECT_EQ(FileBytes(data.path() / name), FileBytes(tall / name)) << name;
  }
}

TEST(WholeRaceOnPty, TypedPrintedAndSavedThroughTheTerminal) {
  if (std::filesystem::exists("/dev/lp0") || std::filesystem::exists("/dev/usb/lp0")) {
    GTEST_SKIP() << "a real printer is attached; the picks would go to it";
  }
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  const testing_support::TypedRace race = testing_support::SampleRace();

  KeyScript keys = testing_support::EnterNewRaceKeys(race);
  keys.Press(scan::kRight).Enter().Enter().Enter().Type("y");          // Predict and print
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");      // Save Data
  keys.Press(scan::kLeft).Enter().Type("y").Enter();                   // Exit

  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  ASSERT_TRUE(run.ReadUntil([](const testing_support::Terminal& t) { return t.Shows(" Exit "); }));
  run.Send(keys.Xterm());
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(60));
  EXPECT_EQ(run.ErrorOutput(), "");

  const std::string printout = FileBytes(data.path() / "LPT1.PRN");
  EXPECT_EQ(printout.rfind(" Date: 12/22/26  Time: E  Race #: 5  Track: SO  Dist: 1650", 0), 0u);
  EXPECT_NE(printout.find("Quiniela Key: "), std::string::npos);
  EXPECT_EQ(printout.substr(printout.size() - 6), " \r\n \r\n");

  const std::string index = FileBytes(data.path() / "DOGINDEX.DAT");
  ASSERT_EQ(index.size(), 3u * 22u);
  EXPECT_EQ(index.substr(1, 11), "ALPHA ARROW");
  EXPECT_EQ(index.substr(22 + 1, 11), "BRAVO BELLE");
  EXPECT_EQ(index.substr(44 + 1, 13), "CHARLIE CHASE");
  EXPECT_EQ(FileBytes(data.path() / "DOGINFO.DAT").size(), 3u * 565u);

  ExpectTheSameRaceAt80x24(race, data.path());
}

}  // namespace
