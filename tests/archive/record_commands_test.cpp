// The commands on the user's own record, on a data directory whose archive the saves made: a
// result checked against the archive and entered once (refused with its reason, and nothing
// written, where it does not fit the race), the races listed with their picks and hits, the
// backtest and the fit on the archive when given no files, and the archive taken to another
// machine as a card.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_rows.h"
#include "archive/race_archive.h"
#include "commands/card_commands.h"
#include "data_layout/data_layout.h"
#include "files/file_system.h"
#include "support/file_bytes.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The sample race as another race of the meeting: its number and the second dog's starts.
race::Race RaceOf(const char* number, const char* starts = "8") {
  race::Race race = testing_support::SampleRaceValue();
  race.Header.RaceNumber = number;
  race.Dogs[2].Starts = starts;
  return race;
}

// A data directory where two races were saved: 12/22/26 E SO 5 and 6, three dogs each at posts
// 1 to 3, rated against SO's record.
class RecordCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Lay(dir.path());
    files::PosixFileSystem file_system;
    files::DataDirectory files(file_system, dir.path().string());
    archive::ArchiveNames names;
    for (const race::Race& race : {RaceOf("5"), RaceOf("6", "9")}) {
      archive::SaveRace(files, names, {archive::RaceName(race.Header), race});
    }
  }
  static void Lay(const fs::path& where) {
    ASSERT_TRUE(data_layout::LayOutDataDirectory(where.string()));
    testing_support::WriteSampleTrackRecord(where / "TKREC.DAT");
  }

  CommandRun Command(std::vector<std::string> arguments, const fs::path& where = {}) const {
    arguments.insert(arguments.begin(), "handicapper");
    arguments.push_back("--dir");
    arguments.push_back((where.empty() ? dir.path() : where).string());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out, err;
    CommandRun run;
    run.status = RunHandicapperCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                           [](const std::string&) { return 0; });
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  std::string Results() const { return FileBytes(dir.path() / "RESULTS.CSV"); }

  testing_support::TempDir dir;
};

constexpr char kHeader[] = "race,first,second,third,win,quiniela,perfecta,trifecta,scratched\r\n";

TEST_F(RecordCommandsTest, AResultGoesInOnceAndReplaceTakesItsPlace) {
  CommandRun run = Command({"result", "12/22/26 E SO 5", "1", "3", "2", "--win", "4.20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Recorded the result of 12/22/26 E SO 5: first 1, second 3, third 2\n");
  run = Command({"result", "12/22/26 E SO 6", "2/3", "", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Results(), std::string(kHeader) + "12/22/26 E SO 5,1,3,2,4.20,,,,\r\n" +
                           "12/22/26 E SO 6,2/3,,1,,,,,\r\n");
  run = Command({"result", "12/22/26 E SO 5", "3", "1", "2", "--replace", "--perfecta", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Results(), std::string(kHeader) + "12/22/26 E SO 6,2/3,,1,,,,,\r\n" +
                           "12/22/26 E SO 5,3,1,2,,,20,,\r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "results.tmp"));
}

// Each refusal names the argument and why, and leaves RESULTS.CSV as it was.
TEST_F(RecordCommandsTest, AResultThatDoesNotFitTheRaceIsRefusedWithNothingWritten) {
  ASSERT_EQ(Command({"result", "12/22/26 E SO 5", "1", "3", "2"}).status, 0);
  const std::string before = Results();
  struct Refused {
    std::vector<std::string> arguments;
    std::string line;
  };
  const std::string prefix = "handicapper: result: ";
  const Refused cases[] = {
      {{"12/22/26 E SO 7", "1", "2", "3"},
       "RACE '12/22/26 E SO 7': RACES.CSV has no race of this name; 'handicapper races' lists "
       "those it has"},
      {{"12/22/26 E SO 6", "1", "4", "2"}, "SECOND '4': race 12/22/26 E SO 6 has no such post"},
      {{"12/22/26 E SO 6", "1", "2", "3", "--scratched", "9"},
       "--scratched '9': race 12/22/26 E SO 6 has no post 9"},
      {{"12/22/26 E SO 6", "1", "2", "3", "--win", "-2"},
       "--win '-2': a pay-off cannot be negative"},
      {{"12/22/26 E SO 6", "1", "1", "3"}, "SECOND '1': the post finishes first already"},
      {{"12/22/26 E SO 5", "2", "1", "3"},
       "RACE '12/22/26 E SO 5': the race has a result already, on line 2 of RESULTS.CSV; "
       "--replace puts this one in its place"},
  };
  for (const Refused& refused : cases) {
    std::vector<std::string> arguments = {"result"};
    arguments.insert(arguments.end(), refused.arguments.begin(), refused.arguments.end());
    SCOPED_TRACE(refused.line);
    const CommandRun run = Command(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, prefix + refused.line + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Results(), before);
  }
  // A results file of the user's own without a column the result gives.
  const std::string own = "race,first,second,third\r\n";
  { std::ofstream(dir.path() / "RESULTS.CSV", std::ios::binary) << own; }
  const CommandRun run = Command({"result", "12/22/26 E SO 6", "1", "2", "3", "--win", "5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, prefix + "--win '5': RESULTS.CSV has no column win; add it to its first row first\n");
  EXPECT_EQ(Results(), own);
}

TEST_F(RecordCommandsTest, RacesListsEachRaceWithItsPicksAndOnceInTheFinishAndTheHits) {
  ASSERT_EQ(Command({"result", "12/22/26 E SO 5", "3", "1", "2"}).status, 0);
  CommandRun run = Command({"races"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "race             dogs  top  key     box            finish  hit\n"
            "12/22/26 E SO 5     3    1  1 /ALL  No Bet         3-1-2   quiniela key, perfecta key\n"
            "12/22/26 E SO 6     3    1  1 /ALL  No Bet\n");
  run = Command({"races", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string picks =
      R"("picks":[{"bet":"quiniela_key","posts":[1],"text":"1 /ALL"},)"
      R"({"bet":"perfecta_key","posts":[1],"text":"1 /ALL   ALL /1"},)"
      R"({"bet":"quiniela_box","posts":[],"text":"No Bet"},)"
      R"({"bet":"perfecta_box","posts":[],"text":"No Bet"},)"
      R"({"bet":"trifecta_box","posts":[],"text":"No Bet"}])";
  EXPECT_EQ(run.out,
            R"({"races":[{"race":"12/22/26 E SO 5","dogs":3,"top_pick":1,)" + picks +
                R"(,"result":{"finish":[[3],[1],[2]],"scratched":[],)"
                R"("hits":{"top_pick":false,"quiniela_key":true,"perfecta_key":true}}},)"
                R"({"race":"12/22/26 E SO 6","dogs":3,"top_pick":1,)" + picks + "}]}\n");
}

// Without CARD and RESULTS the backtest and the fit read the data directory's own: the same
// report as given the two files by name. Given one of them only, the line is wrong.
TEST_F(RecordCommandsTest, BacktestAndFitWithNoFilesReadTheArchiveAndTheResults) {
  ASSERT_EQ(Command({"result", "12/22/26 E SO 5", "3", "1", "2", "--win", "9.40"}).status, 0);
  const std::string races = (dir.path() / "RACES.CSV").string();
  const std::string results = (dir.path() / "RESULTS.CSV").string();
  for (const char* command : {"backtest", "fit"}) {
    SCOPED_TRACE(command);
    const CommandRun named = Command({command, races, results});
    const CommandRun own = Command({command});
    EXPECT_EQ(own.status, named.status);
    EXPECT_EQ(own.out, named.out);
    EXPECT_EQ(own.err, named.err);
    const CommandRun one = Command({command, races});
    EXPECT_EQ(one.status, 2);
    EXPECT_EQ(one.err, "handicapper: " + std::string(command) +
                           ": give CARD and RESULTS both, or neither for the data directory's own "
                           "RACES.CSV and RESULTS.CSV\nTry 'handicapper " + command + " --help'.\n");
  }
  EXPECT_EQ(Command({"backtest"}).status, 0);
  fs::remove(dir.path() / "RESULTS.CSV");
  const CommandRun none = Command({"backtest"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "handicapper: " + dir.path().string() +
                          " holds no results yet: enter each race's with 'handicapper result RACE "
                          "FIRST SECOND THIRD' (RESULTS.CSV)\n");
}

// The archive as a card, imported with its races on another machine: the same dogs and the same
// archive there.
TEST_F(RecordCommandsTest, TheArchiveExportedAndImportedGivesTheSameDogsAndArchive) {
  const fs::path card = dir.path() / "card.csv";
  const CommandRun exported = Command({"export", "--races", card.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(FileBytes(card), FileBytes(dir.path() / "RACES.CSV"));
  testing_support::TempDir other;
  Lay(other.path());
  const CommandRun imported = Command({"import", "--archive", card.string()}, other.path());
  ASSERT_EQ(imported.status, 0) << imported.err;
  for (const char* name : {"RACES.CSV", "DOGINFO.DAT", "DOGINDEX.DAT"}) {
    EXPECT_TRUE(FileBytes(other.path() / name) == FileBytes(dir.path() / name)) << name;
  }
  // A plain import leaves the archive alone.
  testing_support::TempDir plain;
  Lay(plain.path());
  ASSERT_EQ(Command({"import", card.string()}, plain.path()).status, 0);
  EXPECT_FALSE(fs::exists(plain.path() / "RACES.CSV"));
}

}  // namespace
