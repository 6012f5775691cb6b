// The real handicapper where a newcomer meets it first: the Linux console's keys, a locale
// without UTF-8, NO_COLOR, a directory without data files, and standard input that is not the
// terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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


// The sample race cut to its first two dogs: two "Not found..." notices instead of three.
testing_support::TypedRace TwoDogRace() {
  testing_support::TypedRace race = testing_support::SampleRace();
  race.dog_count = "2";
  race.dogs.resize(2);
  return race;
}

// `keys` without its last key.
KeyScript AllButLast(const KeyScript& keys) {
  KeyScript cut;
  const auto& strokes = keys.strokes();
  for (std::size_t i = 0; i + 1 < strokes.size(); ++i) {
    if (strokes[i].extended) {
      cut.Press(strokes[i].code);
    } else {
      cut.Code(strokes[i].code);
    }
  }
  return cut;
}

std::string PPDate(const Terminal& t, int line) { return t.RowText(10 + 2 * line).substr(0, 8); }

// On the console: Shift+F7 as kbd's keymaps send it inserts a line, F8 deletes it, F10
// finishes the pages (Ctrl+F8 and Ctrl+F10 cannot be typed there), and the help says so.
TEST(LinuxConsole, PastPerformancesFinishedAndALineInsertedAndDeletedWithTheConsolesKeys) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  const testing_support::TypedRace race = TwoDogRace();
  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string(), 80, 25, {"TERM=linux"}});
  WaitForText(run, " Exit ");
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race)).Then(testing_support::NewDogKeys(race));
  run.Send(keys.LinuxConsole());
  WaitForText(run, "PAST PERFORMANCES");

  run.Send(KeyScript().Press(scan::kF1).LinuxConsole());
  WaitForText(run, "T = time (A E S M)  TK = track");
  run.Send(" ");
  WaitForText(run, "F8: Delete current line");
  EXPECT_FALSE(run.terminal().Shows("CTRL F8"));
  run.Send(" ");
  WaitForText(run, "Hit F10 when done");
  run.Send(" ");

  testing_support::TypedRace first = race;
  first.dogs.resize(1);
  run.Send(AllButLast(testing_support::PastPerformanceKeys(first)).LinuxConsole());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return PPDate(t, 2) == "12/08/26"; }));
  run.Send(KeyScript().Press(scan::kUp).Press(scan::kShiftF7).LinuxConsole());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return PPDate(t, 2) == "00/00/00" && PPDate(t, 3) == "12/08/26";
  })) << "Shift+F7 as CSI 33~ inserted no line";
  EXPECT_EQ(PPDate(run.terminal(), 1), "12/15/26");
  run.Send(KeyScript().Press(scan::kCtrlF8).LinuxConsole());  // F8 there
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return PPDate(t, 2) == "12/08/26" && PPDate(t, 3) == "00/00/00";
  })) << "F8 deleted no line";

  run.Send(KeyScript().Press(scan::kCtrlF10).LinuxConsole());  // F10 there
  WaitForText(run, "LAST RAN");  // the summary: the pages are finished
  run.Send("\r");
  KeyScript save_and_exit;
  save_and_exit.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");
  save_and_exit.Press(scan::kLeft).Enter().Type("y").Enter();
  run.Send(save_and_exit.LinuxConsole());
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(30));
  const std::string index = FileBytes(data.path() / "DOGINDEX.DAT");
  ASSERT_EQ(index.size(), 2u * 22u);
  EXPECT_EQ(index.substr(1, 11), "ALPHA ARROW");
}

bool HasColourParameter(const Terminal& t) {
  for (int value : t.sgr_parameters()) {
    if ((value >= 30 && value <= 37) || (value >= 40 && value <= 47) ||
        (value >= 90 && value <= 97)) {
      return true;
    }
  }
  return false;
}

// LANG=C: not one byte above 0x7F, the lines through the terminal's line-drawing set.
// NO_COLOR: not one colour, the highlight in reverse video.
TEST(PlainTerminal, WithoutUtf8OrColourTheMenuAndAResultScreenStayReadable) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  const testing_support::TypedRace race = TwoDogRace();
  PtyRun run(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string(), 80, 25,
                           {"LANG=C", "NO_COLOR=1"}});
  WaitForText(run, " Exit ");
  WaitForText(run, "Left/Right choose an item");
  const Terminal& t = run.terminal();
  EXPECT_EQ(t.high_bytes(), 0);
  EXPECT_FALSE(HasColourParameter(t));
  EXPECT_TRUE(t.unknown().empty());
  EXPECT_EQ(t.Glyph(40, 3), U'\u2500') << "the rule under the menu bar, as a line";
  EXPECT_TRUE(t.At(2, 2).reverse) << "the selected item";
  EXPECT_FALSE(t.At(15, 2).reverse) << "an item not selected";

  run.Send("\r");
  WaitForText(run, "RACE INFO");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.Shows("00/00/00") && t.At(t.cursor_column(), t.cursor_row()).reverse;
  })) << "the box being edited is not in reverse video";
  KeyScript keys = testing_support::RaceInfoKeys(race);
  keys.Then(testing_support::NewDogKeys(race)).Then(testing_support::PastPerformanceKeys(race));
  keys.Enter().Press(scan::kRight).Enter();  // the summary, then Predict
  run.Send(keys.Xterm());
  WaitForText(run, "ADJUSTED CATEGORY FIGURES");
  WaitForText(run, "BRAVO BELLE");
  EXPECT_EQ(t.high_bytes(), 0);
  EXPECT_FALSE(HasColourParameter(t));
  EXPECT_TRUE(t.unknown().empty());
  run.Send("\r\rn");  // past the scores, no printout
  run.Send(KeyScript().Press(scan::kLeft).Enter().Type("y").Type("n").Enter().Xterm());
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(30));
  EXPECT_EQ(t.high_bytes(), 0);
  EXPECT_FALSE(HasColourParameter(t));
}

// A directory without the data files: the report as always, then the terminal given back, a
// line on standard error saying what is missing where and what to do, and status 1.
TEST(MissingDataFiles, ReportThenOneLineOnStandardErrorAndStatus1) {
  struct Case {
    const char* program;
    const char* missing;
  };
  for (const Case& c : {Case{HANDICAPPER_PATH, "DOGINFO.DAT"}, Case{RECORDBOOK_PATH, "TKREC.DAT"}}) {
    SCOPED_TRACE(c.program);
    testing_support::TempDir empty;
    PtyRun run(PtyRun::Setup{c.program, {}, empty.path().string()});
    WaitForText(run, std::string(c.missing) + " is missing...");
    WaitForText(run, "Hit ENTER to end program...");
    run.Send("\r");
    testing_support::ExpectEndedAndRestored(run, 1);
    const std::string name = std::filesystem::path(c.program).filename().string();
    const std::string directory = std::filesystem::canonical(empty.path()).string();
    EXPECT_EQ(run.ErrorOutput(), name + ": " + c.missing + " is missing in " + directory +
                                     "; lay out a data directory with: mkdata " + directory +
                                     "\n");
  }
}

// Without a terminal to work on, nothing reaches the terminal there is: one line on standard
// error and status 1. Standard input from /dev/null (standard output still the terminal), and
// TERM=dumb.
TEST(NotATerminal, OneLineOnStandardErrorAndNothingOnTheTerminal) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  const PtyRun::Setup setups[] = {
      {"/bin/sh", {"-c", std::string("exec ") + HANDICAPPER_PATH + " </dev/null"},
       data.path().string()},
      {HANDICAPPER_PATH, {}, data.path().string(), 80, 25, {"TERM=dumb"}},
  };
  for (const PtyRun::Setup& setup : setups) {
    SCOPED_TRACE(setup.arguments.empty() ? "TERM=dumb" : "standard input from /dev/null");
    PtyRun run(setup);
    int status = -1;
    ASSERT_TRUE(run.WaitForExit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_FALSE(run.terminal().alternate_screen());
    EXPECT_TRUE(run.terminal().unknown().empty());
    EXPECT_TRUE(run.terminal().sgr_parameters().empty());
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(run.terminal().RowText(row), std::string(80, ' ')) << "row " << row;
    }
    EXPECT_EQ(run.ErrorOutput(),
              "handicapper: needs a terminal (standard input and output must be one, and TERM "
              "set and not \"dumb\")\n");
  }
}

}  // namespace
