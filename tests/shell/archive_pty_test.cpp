// The user's own record through the real programs: three races typed at the screens under a
// pseudo-terminal, each predicted, printed and saved, the last one then edited and saved again.
// The archive holds each race once, the edited one as edited; predict of it gives what the
// screens printed, byte for byte; the results entered with `result` make the backtest on the
// data directory's own files the report of the two files named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_layout/data_layout.h"
#include "platform/key_decoder.h"
#include "support/captured_run.h"
#include "support/file_bytes.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using testing_support::FileBytes;
using testing_support::KeyScript;
using testing_support::TypedRace;

TypedRace RaceNumbered(const char* number) {
  TypedRace race = testing_support::SampleRace();
  race.race_number = number;
  return race;
}

// From the menu: Predict and its two screens, and yes to the printout.
KeyScript PredictAndPrint() {
  KeyScript keys;
  keys.Press(scan::kRight).Enter().Enter().Enter().Type("y");
  return keys;
}

// From the menu: Save Data, and yes to its question.
KeyScript SaveData() {
  KeyScript keys;
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");
  return keys;
}

// Enter Data over a race saved before, not kept: the race typed anew, its dogs recalled from
// the database with their past performances, which are passed.
KeyScript NextRace(const TypedRace& race) {
  KeyScript keys;
  keys.Enter().Type("n");  // Keep old data? No
  keys.Then(testing_support::RaceInfoKeys(race)).Then(testing_support::RecallDogKeys(race));
  keys.Press(scan::kCtrlF10).Enter();  // the pages, the summary
  return keys;
}

// The printouts in LPT1.PRN, each starting with the race's header line.
std::vector<std::string> Printouts(const std::string& printed) {
  std::vector<std::string> printouts;
  for (std::size_t at = 0; at < printed.size();) {
    const std::size_t next = printed.find(" Date: ", at + 1);
    printouts.push_back(printed.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  return printouts;
}

TEST(ArchiveOnPty, RacesSavedAtTheScreensArePredictedResultedAndReportedFromTheArchive) {
  if (fs::exists("/dev/lp0") || fs::exists("/dev/usb/lp0")) {
    GTEST_SKIP() << "a real printer is attached; the picks would go to it";
  }
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  testing_support::WriteSampleTrackRecord(data.path() / "TKREC.DAT");

  // Race 5 typed in full, printed, saved; 6 and 7 with the dogs recalled, 6 printed; 7 saved,
  // then kept, its grade changed, printed and saved again.
  KeyScript keys = testing_support::EnterNewRaceKeys(RaceNumbered("5"));
  keys.Then(PredictAndPrint()).Then(SaveData());
  keys.Then(NextRace(RaceNumbered("6"))).Then(PredictAndPrint()).Then(SaveData());
  keys.Then(NextRace(RaceNumbered("7"))).Then(SaveData());
  keys.Enter().Type("y");  // Enter Data: Keep old data? Yes
  for (int box = 0; box < 6; ++box) keys.Enter();  // on to the grade
  keys.Type("B").Enter().Press(scan::kF10).Press(scan::kF10).Press(scan::kCtrlF10).Enter();
  keys.Then(PredictAndPrint()).Then(SaveData());
  keys.Press(scan::kLeft).Enter().Type("y").Enter();  // Exit

  testing_support::PtyRun run(testing_support::PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  ASSERT_TRUE(run.ReadUntil([](const testing_support::Terminal& t) { return t.Shows(" Exit "); }));
  run.Send(keys.Xterm());
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(90));
  EXPECT_EQ(run.ErrorOutput(), "");

  // Each race once, in the order of its last save, and the edited one as edited.
  const std::string dir = data.path().string();
  const testing_support::CapturedRun races = testing_support::RunCaptured(HANDICAPPER_PATH, {"races", "--dir", dir});
  ASSERT_EQ(races.exit_status, 0) << races.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < races.out.size();) {
    const std::size_t end = races.out.find('\n', at);
    lines.push_back(races.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << races.out;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with("12/22/26 E SO " + std::to_string(4 + i) + " ")) << lines[i];
  }

  // What the screens printed of races 5, 6 and the edited 7 is what predict of the archive prints.
  const std::vector<std::string> printed = Printouts(FileBytes(data.path() / "LPT1.PRN"));
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_NE(printed[2].find("Grade: B"), std::string::npos) << printed[2];
  const std::string archive = (data.path() / "RACES.CSV").string();
  const testing_support::CapturedRun predicted =
      testing_support::RunCaptured(HANDICAPPER_PATH, {"predict", archive, "--dir", dir});
  ASSERT_EQ(predicted.exit_status, 0) << predicted.err;
  EXPECT_EQ(predicted.out, printed[0] + printed[1] + printed[2]);

  // The results entered one by one; the backtest with no files reports on the directory's own.
  const char* finishes[][3] = {{"1", "3", "2"}, {"2", "1", "3"}, {"3", "2", "1"}};
  for (int i = 0; i < 3; ++i) {
    const testing_support::CapturedRun entered = testing_support::RunCaptured(
        HANDICAPPER_PATH, {"result", "12/22/26 E SO " + std::to_string(5 + i), finishes[i][0],
                           finishes[i][1], finishes[i][2], "--win", "6.40", "--dir", dir});
    ASSERT_EQ(entered.exit_status, 0) << entered.err;
  }
  const testing_support::CapturedRun own =
      testing_support::RunCaptured(HANDICAPPER_PATH, {"backtest", "--dir", dir});
  const testing_support::CapturedRun named = testing_support::RunCaptured(
      HANDICAPPER_PATH, {"backtest", archive, (data.path() / "RESULTS.CSV").string(), "--dir", dir});
  ASSERT_EQ(own.exit_status, 0) << own.err;
  EXPECT_EQ(own.out, named.out);
  EXPECT_TRUE(own.out.starts_with("3 races with a result, 0 skipped")) << own.out;
}

}  // namespace
