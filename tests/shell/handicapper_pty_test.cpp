// The real handicapper binary on a pseudo-terminal: the menu as a terminal shows it, keys as
// xterm sends them, and the terminal given back at the end. Also `make run`'s script.
#include <gtest/gtest.h>

#include <filesystem>

#include "data_layout/data_layout.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PtyRun;
using testing_support::Terminal;

// Starts the program on a pseudo-terminal in two ways: directly in a directory laid out
// beforehand, and through the start script with a directory that does not exist yet. Both runs
// then wait for the menu, check its bar, leave through Exit and check the ending and the error
// output. Each key is sent only once the screen shows the state it answers. Attributes are
// foreground plus 16 times background, so the selected button is 112 and the others 23.
constexpr int kSelected = 0 + 16 * 7;
constexpr int kLightGreyOnBlue = 7 + 16 * 1;

bool ShowsMenu(const Terminal& terminal) {
  return terminal.alternate_screen() && terminal.RowText(2).find(" Exit ") != std::string::npos;
}

void ExpectMenuBar(const Terminal& terminal) {
  const struct {
    const char* caption;
    int column;
  } items[] = {{" Enter Data ", 1}, {" Predict ", 14}, {" Save Data ", 24}, {" Clear Data ", 36},
               {" Exit ", 49}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.caption);
    // Columns count from 1 but substr from 0: " Predict " at column 14 is read from offset 13.
    EXPECT_EQ(terminal.RowText(2).substr(item.column - 1, std::string(item.caption).size()),
              item.caption);
    // One column further lies the caption's first letter, past the leading space; only the item at
    // column 1 starts out selected.
    EXPECT_EQ(terminal.Attribute(item.column + 1, 2),
              item.column == 1 ? kSelected : kLightGreyOnBlue);
  }
}

// Exit from the menu: Left to " Exit ", Enter, Y, then Enter at "Hit ENTER... ".
void ExitThroughTheMenu(PtyRun& run) {
  run.Send("\x1b[D");
  // Left from the first item wraps to the last, whose button starts at column 49 and its first
  // letter at 50.
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Attribute(50, 2) == kSelected; }));
  run.Send("\r");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Shows("to EXIT the program?"); }));
  run.Send("y");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Shows("Hit ENTER... "); }));
  EXPECT_TRUE(run.terminal().Shows("Memory now: "));
  run.Send("\r");
}

TEST(HandicapperOnPty, ShowsTheMenuAndEndsThroughExit) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  ASSERT_TRUE(run.ReadUntil(ShowsMenu));
  ExpectMenuBar(run.terminal());
  EXPECT_TRUE(run.terminal().unknown().empty());
  ExitThroughTheMenu(run);
  testing_support::ExpectEndedAndRestored(run);
  EXPECT_EQ(run.ErrorOutput(), "");
}

TEST(HandicapperOnPty, MakeRunLaysOutAFreshDirectoryAndStartsThere) {
  testing_support::TempDir parent;
  const std::filesystem::path data = parent.path() / "run";
  PtyRun run(PtyRun::Setup{"/bin/bash",
                           {std::string(SOURCE_TOP) + "/tools/start-program", "handicapper",
                            data.string(), BUILD_TOP},
                           parent.path().string()});
  ASSERT_TRUE(run.ReadUntil(ShowsMenu, std::chrono::seconds(120)));
  ExpectMenuBar(run.terminal());
  // Start-up stops with a report when one of these is missing.
  for (const char* name : {"DOGINFO.DAT", "DOGINDEX.DAT", "PPSCREEN.DAT", "MENUSCRN.DAT", "TKREC.DAT"}) {
    EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
  }
  ExitThroughTheMenu(run);
  testing_support::ExpectEndedAndRestored(run);
  EXPECT_EQ(run.ErrorOutput(), "");
}

}  // namespace
