// The whole race on the real binary under a pseudo-terminal, typed as xterm sends the keys:
// the printout lands in LPT1.PRN, the dogs in the database, and the terminal is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "data_layout.h"
#include "platform/key_decoder.h"
#include "support/file_bytes.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FileBytes;

using testing_support::KeyScript;
using testing_support::PtyRun;
namespace scan = platform::scan;

TEST(WholeRaceOnPty, TypedPrintedAndSavedThroughTheTerminal) {
  if (std::filesystem::exists("/dev/lp0") || std::filesystem::exists("/dev/usb/lp0")) {
    GTEST_SKIP() << "a real printer is attached; the picks would go to it";
  }
  testing_support::TempDir data;
  ASSERT_TRUE(tools::LayOutDataDirectory(data.path().string()));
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
}

}  // namespace
