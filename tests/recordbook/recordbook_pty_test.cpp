// The real recordbook binary on a pseudo-terminal: one track edited with keys as xterm sends
// them, the record written on Y, and the terminal given back at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data_layout/data_layout.h"
#include "platform/key_decoder.h"
#include "shell/run_handicapper.h"
#include "support/file_bytes.h"
#include "support/frames.h"
#include "support/headless_session.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FileBytes;

using testing_support::PtyRun;
using testing_support::Terminal;
using testing_support::WaitForText;

constexpr int kHighlight = 0 + 16 * 7;
constexpr std::size_t kRecordBytes = 78;
constexpr std::size_t kTrackPL = 37;

// Waits until the cell at column, row is drawn highlighted.
void WaitForHighlight(PtyRun& run, int column, int row) {
  ASSERT_TRUE(run.ReadUntil([column, row](const Terminal& terminal) {
    return terminal.Attribute(column, row) == kHighlight;
  })) << column << "," << row;
}

TEST(RecordbookOnPty, EditsOneTrackAndWritesItsRecordOnYes) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  const std::filesystem::path track_file = data.path() / "TKREC.DAT";
  const std::string before = FileBytes(track_file);
  ASSERT_EQ(before.size(), 64 * kRecordBytes);

  PtyRun run(PtyRun::Setup{RECORDBOOK_PATH, {}, data.path().string()});
  ASSERT_TRUE(run.ReadUntil([](const Terminal& terminal) {
    return terminal.alternate_screen() && terminal.Shows("Track code:") &&
           terminal.Shows("hit the F10 key") && terminal.Attribute(57, 1) == kHighlight;
  }));
  EXPECT_TRUE(run.terminal().unknown().empty());

  run.Send("pl");
  WaitForHighlight(run, 45, 5);  // box 1
  EXPECT_EQ(testing_support::Picture(run.terminal(), 24).substr(56, 2), "PL");
  run.Send("1650");  // fills box 1, on to box 2
  WaitForHighlight(run, 45, 7);
  run.Send("\x1b[A");  // Up
  WaitForHighlight(run, 45, 5);
  run.Send("\x1b[C");  // Right, to the record of row 1
  WaitForHighlight(run, 54, 5);
  run.Send("2975");
  WaitForHighlight(run, 54, 7);
  run.Send("\x1b[21~");  // F10
  ASSERT_TRUE(
      run.ReadUntil([](const Terminal& terminal) { return terminal.Shows("Change them?"); }));
  run.Send("y");

  testing_support::ExpectEndedAndRestored(run);
  EXPECT_EQ(run.ErrorOutput(), "");

  std::string expected = before;
  std::string record(kRecordBytes, '\0');
  record[0] = 12;
  record.replace(1, 12, "1650   29.75");
  expected.replace((kTrackPL - 1) * kRecordBytes, kRecordBytes, record);
  EXPECT_EQ(FileBytes(track_file), expected);

  // recordbook opens no printer, so no printer file appears.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "LPT1.PRN"));
  EXPECT_FALSE(std::filesystem::exists(data.path() / "lpt1.prn"));

  // handicapper reads the new record at its next lookup: F3 in a DIST box of a line at PI
  // (which shares PL's record) lists the new distance.
  namespace scan = platform::scan;
  testing_support::TypedRace race{"122226", "E", "1", "PL", "1650", "2975", "A", "2", {}};
  race.dogs.resize(2);
  race.dogs[0].name = "FIRST DOG";
  race.dogs[1].name = "SECOND DOG";
  testing_support::KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race)).Then(testing_support::NewDogKeys(race));
  keys.Press(scan::kRight).Press(scan::kRight).Type("PI");  // TK of line 1, then down a line
  keys.Press(scan::kUp).Press(scan::kRight).Press(scan::kF3).Enter();  // DIST of line 1: F3
  keys.Press(scan::kCtrlF10).Enter();                                  // the summary
  keys.Press(scan::kLeft).Enter().Type("y").Type("n").Enter();         // Exit, not saved
  testing_support::HeadlessSession session(data.path().string());
  session.backend.record_frames = true;
  keys.To(session.backend);
  ASSERT_EQ(RunHandicapper(session.machine), 0);
  bool listed = false;
  for (const auto& frame : session.backend.Frames()) {
    listed |= testing_support::CellsText(frame.cells, 12, 42, 53) == "1650   29.75";
  }
  EXPECT_TRUE(listed);
}

// In an 80 x 24 terminal the grid is edited as at full height: the box being edited is on
// screen, and so is the confirmation.
TEST(RecordbookOnPty, At80x24TheGridAndItsConfirmation) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  PtyRun run(PtyRun::Setup{RECORDBOOK_PATH, {}, data.path().string(), 80, 24});
  WaitForText(run, "Track code:");
  WaitForText(run, "hit the F10 key");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.cursor_row() <= 24 && t.Attribute(t.cursor_column(), t.cursor_row()) == kHighlight;
  })) << testing_support::Picture(run.terminal(), 24);
  run.Send("pl");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.cursor_visible() && t.Attribute(t.cursor_column(), t.cursor_row()) == kHighlight &&
           t.Shows("PL");
  })) << testing_support::Picture(run.terminal(), 24);
  run.Send("1650\x1b[A\x1b[C2975\x1b[21~");
  WaitForText(run, "Change them?");
  WaitForText(run, "This will change");
  run.Send("y");
  testing_support::ExpectEndedAndRestored(run);
  const std::string records = FileBytes(data.path() / "TKREC.DAT");
  EXPECT_EQ(records.substr(36 * 78 + 1, 12), "1650   29.75");
}

}  // namespace
