// The real handicapper in an xterm as users have it set up: its VT220 keyboard, which sends
// Shift+F7 as plain F7 and Ctrl+F7, Ctrl+F8 and Ctrl+F10 as F17, F18 and F20; the control keys
// any keyboard has; and a paste, bracketed by the terminal, into one box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_layout/data_layout.h"
#include "platform/key_decoder.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

using testing_support::KeyScript;
using testing_support::PtyRun;
using testing_support::Terminal;
using testing_support::WaitForText;
namespace scan = platform::scan;

constexpr int kHighlight = 0 + 16 * 7;  // black on light grey: the box being edited

// The sample race cut to its first two dogs.
testing_support::TypedRace TwoDogRace() {
  testing_support::TypedRace race = testing_support::SampleRace();
  race.dog_count = "2";
  race.dogs.resize(2);
  return race;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A data directory whose database holds the sample race's dogs, so a recall fills a dog's
// past-performance page without a notice.
void LayOutWithSampleDogs(const std::filesystem::path& directory) {
  ASSERT_TRUE(data_layout::LayOutDataDirectory(directory.string()));
  WriteFile(directory / "DOGINFO.DAT",
            testing_support::SampleDogInfo(testing_support::SampleRaceValue()));
  WriteFile(directory / "DOGINDEX.DAT", testing_support::SampleDogIndex());
}

std::string PPDate(const Terminal& t, int line) { return t.RowText(10 + 2 * line).substr(0, 8); }

struct Keyboard {
  const char* name;
  const char* insert;  // Shift+F7's work: a blank line
  const char* remove;  // Ctrl+F8's: away with the line
  const char* done;    // Ctrl+F10's: the pages finished
};

// Recalls the two dogs, then on the first one's page inserts a blank line over line 1, deletes
// it again and finishes the pages, with the keyboard's keys.
void FinishAPageInsertingAndDeletingALine(const Keyboard& keyboard) {
  SCOPED_TRACE(keyboard.name);
  testing_support::TempDir data;
  LayOutWithSampleDogs(data.path());
  const testing_support::TypedRace race = TwoDogRace();
  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  WaitForText(run, " Exit ");
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race)).Then(testing_support::RecallDogKeys(race));
  run.Send(keys.Xterm());  // no key among them that this keyboard sends otherwise
  WaitForText(run, "PAST PERFORMANCES");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return PPDate(t, 1) == "12/15/26" && PPDate(t, 2) == "12/08/26";
  })) << testing_support::Picture(run.terminal());

  run.Send(keyboard.insert);
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return PPDate(t, 1) == "00/00/00" && PPDate(t, 2) == "12/15/26" && PPDate(t, 3) == "12/08/26";
  })) << "no line inserted\n" << testing_support::Picture(run.terminal());
  run.Send(keyboard.remove);
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return PPDate(t, 1) == "12/15/26" && PPDate(t, 2) == "12/08/26" && PPDate(t, 3) == "00/00/00";
  })) << "no line deleted\n" << testing_support::Picture(run.terminal());
  run.Send(keyboard.done);
  WaitForText(run, "LAST RAN");  // the summary: the pages are finished
  run.Send("\x03");              // Ctrl+C
  testing_support::ExpectEndedAndRestored(run, 130);
}

TEST(XtermVt220Keyboard, CtrlF7F8AndF10InsertDeleteAndFinishThePastPerformances) {
  FinishAPageInsertingAndDeletingALine(
      {"xterm's VT220 keyboard", "\x1b[31~", "\x1b[32~", "\x1b[34~"});
}

TEST(AnyKeyboard, CtrlNYAndDInsertDeleteAndFinishThePastPerformances) {
  FinishAPageInsertingAndDeletingALine({"Ctrl+N, Ctrl+Y, Ctrl+D", "\x0e", "\x19", "\x04"});
}

// A paste with a line break, a tab, a letter the name box refuses (é) and more than the box
// holds: the box takes what it can up to its end, one beep, and nothing reaches the boxes
// after it, where a typed text would have spilled (the line break as Enter, the rest into K#,
// ST ...). The full box moves the cursor on, as a full box always does.
TEST(BracketedPaste, GoesIntoTheOneBoxItLandsIn) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  WaitForText(run, " Exit ");
  run.Send(KeyScript().Enter().Then(testing_support::RaceInfoKeys(TwoDogRace())).Xterm());
  WaitForText(run, "DOGNAME");
  constexpr int kRow = 7;  // dog 1: the name in columns 1-17, K# in 19-20, ST in 22-23
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.cursor_visible() && t.cursor_row() == kRow && t.cursor_column() <= 17;
  })) << "not in the first name box";
  const int bells = run.terminal().bells();

  run.Send("\x1b[200~TIGER\nTALE\t\xc3\xa9 SUPERCALIFRAGILISTIC 12 30 8 7 6 M\x1b[201~");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.RowText(kRow).substr(0, 17) == "TIGERTALE SUPERCA";
  })) << testing_support::Picture(run.terminal());
  run.ReadFor(std::chrono::milliseconds(300));  // anything more it would do
  const Terminal& t = run.terminal();
  EXPECT_EQ(t.RowText(kRow).substr(18, 5), "     ") << "something reached K# or ST";
  EXPECT_FALSE(t.Shows("Not found")) << "the line break acted as Enter";
  EXPECT_EQ(t.cursor_row(), kRow);
  EXPECT_GE(t.cursor_column(), 19);
  EXPECT_LE(t.cursor_column(), 20);
  EXPECT_EQ(t.Attribute(t.cursor_column(), t.cursor_row()), kHighlight) << "K# is not being edited";
  // Without a speaker device the beep is the terminal's bell.
  if (!std::filesystem::exists("/dev/input/by-path/platform-pcspkr-event-spkr")) {
    EXPECT_EQ(t.bells() - bells, 1);
  }

  run.Send("\x03");
  testing_support::ExpectEndedAndRestored(run, 130);
}

}  // namespace
