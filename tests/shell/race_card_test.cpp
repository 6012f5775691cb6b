// A card against the screens: the races of a card typed one after another through the real
// menu, each predicted, printed and saved, give the printouts predict writes and the database
// import makes, byte for byte. Among them a dog in two races and two dogs of one name in a race.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/commands.h"
#include "base/cp437.h"
#include "files/data_directory_lock.h"
#include "platform/key_decoder.h"
#include "commands/card_commands.h"
#include "shell/run_handicapper.h"
#include "support/file_bytes.h"
#include "support/handicapper_session.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using testing_support::DataDirectorySession;
using testing_support::FileBytes;
using testing_support::KeyScript;
using testing_support::TypedDog;
using testing_support::TypedLine;
using testing_support::TypedRace;
namespace scan = platform::scan;

constexpr const char* kDatabase[] = {"DOGINFO.DAT", "DOGINDEX.DAT"};

TypedLine Line(std::string date, std::string off, std::string finish, std::string art) {
  return TypedLine{std::move(date), "A", "SO", "1650", "3010", "705", "2", std::move(off), "2",
                   "1", "2", "05", std::move(finish), "1", std::move(art), "420", "B",
                   "WIDE", "O"};
}

// A name of 17 characters fills its box, so typing it moves on without asking the database:
// the same keys type it in a later race although the database knows it by then.
constexpr const char* kTwice = "ZULU ZEPHYR QUEEN";

TypedRace SecondRace() {
  TypedRace race{"122326", "A", "7", "SO", "1650", "3000", "B", "4", {}};
  race.dogs.push_back({kTwice, "1", "9", "3", "2", "1", "F", "0522", "OLD SIRE", "OLD DAM",
                       {Line("121026", "2", "1", "3020"), Line("120326", "3", "4", "3110")}});
  race.dogs.push_back({"DELTA DAWN", "", "5", "1", "1", "1", "F", "", "", "",
                       {Line("121126", "1", "2", "3050")}});
  race.dogs.push_back({"DELTA DAWN", "", "2", "0", "0", "1", "M", "", "", "", {}});
  race.dogs.push_back({"ECHO", "4", "12", "2", "2", "2", "M", "1123", "", "",
                       {Line("121226", "4", "3", "3075"), Line("120526", "5", "5", "3130"),
                        Line("112826", "2", "2", "3060")}});
  return race;
}

TypedRace ThirdRace() {
  TypedRace race{"122426", "E", "2", "SO", "1650", "3000", "A", "2", {}};
  race.dogs.push_back({"GOLF GIRL", "", "3", "1", "0", "0", "F", "", "", "",
                       {Line("121826", "6", "3", "3095")}});
  race.dogs.push_back({kTwice, "1", "11", "4", "2", "1", "F", "0522", "OLD SIRE", "OLD DAM",
                       {Line("122326", "1", "1", "3000"), Line("121026", "2", "1", "3020")}});
  return race;
}


void CopyFiles(const DataDirectorySession& from, const DataDirectorySession& to) {
  for (const char* name : {"DOGINFO.DAT", "DOGINDEX.DAT", "TKREC.DAT"}) {
    std::filesystem::copy_file(from.File(name), to.File(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Types the race, predicts and prints it, saves it and leaves: what was printed.
std::string TypePredictPrintSave(DataDirectorySession& run, const TypedRace& race) {
  KeyScript keys = testing_support::EnterNewRaceKeys(race);
  keys.Press(scan::kRight).Enter();                                // Predict
  keys.Enter().Enter();                                            // both screens
  keys.Type("y");                                                  // print
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");  // Save Data
  keys.Press(scan::kLeft).Enter().Type("y").Enter();               // Exit
  keys.To(run.keys());
  EXPECT_EQ(RunHandicapper(run.session.machine), 0);
  EXPECT_EQ(run.keys().KeysLeft(), 0u);
  return run.keys().Printed();
}

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun RunOnCard(decltype(&commands::RunPredict) command, const std::string& card,
                          const DataDirectorySession& dir) {
  const std::filesystem::path path = dir.File("card.csv");
  std::ofstream(path, std::ios::binary) << card;
  commands::CommandOptions options;
  options.card = path.string();
  options.dir = dir.dir.path().string();
  options.cp437_of = UnicodeToCp437;
  options.unicode_of = Cp437ToUnicode;
  files::PosixFileSystem file_system;
  std::ostringstream out, err;
  const int status = command(options, file_system, {out, err});
  return {status, out.str(), err.str()};
}

TEST(RaceCard, GivesThePrintoutsAndTheDatabaseOfTypingEachRaceInTurn) {
  const std::vector<TypedRace> races = {testing_support::SampleRace(), SecondRace(), ThirdRace()};

  // Typed, one run after another on the same files.
  std::string printed;
  std::vector<std::unique_ptr<DataDirectorySession>> runs;
  for (const TypedRace& race : races) {
    auto run = std::make_unique<DataDirectorySession>();
    if (runs.empty()) {
      testing_support::WriteSampleTrackRecord(run->File("TKREC.DAT"));
    } else {
      CopyFiles(*runs.back(), *run);
    }
    printed += TypePredictPrintSave(*run, race);
    runs.push_back(std::move(run));
  }
  ASSERT_FALSE(HasFailure());
  // Eight records (the dog of two races keeps one), eight entries, the last of them "dupe".
  const std::string typed_index = FileBytes(runs.back()->File("DOGINDEX.DAT"));
  ASSERT_EQ(typed_index.size(), 8u * 22u);
  EXPECT_EQ(typed_index.substr(7 * 22, 5), std::string("\x04") + "dupe");
  EXPECT_EQ(FileBytes(runs.back()->File("DOGINFO.DAT")).size(), 8u * 565u);

  // The same races as one card, on the first run's files as they were.
  DataDirectorySession cards_dir;
  std::filesystem::copy_file(runs.front()->File("TKREC.DAT"), cards_dir.File("TKREC.DAT"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::string card = testing_support::CardOf(races);
  const CommandRun predicted = RunOnCard(commands::RunPredict, card, cards_dir);
  EXPECT_EQ(predicted.err, "");
  EXPECT_EQ(predicted.status, 0);
  EXPECT_EQ(predicted.out, printed);

  const CommandRun imported = RunOnCard(commands::RunImport, card, cards_dir);
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(imported.status, 0);
  EXPECT_EQ(imported.out, "Read 3 races and 9 dogs: 8 new to the index, 1 already in it\n");
  for (const char* name : kDatabase) {
    EXPECT_EQ(FileBytes(cards_dir.File(name)), FileBytes(runs.back()->File(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(cards_dir.File("dogindex.tmp")));

  // The last two races into the database the first one left: the same files again.
  DataDirectorySession after_first;
  CopyFiles(*runs.front(), after_first);
  const CommandRun rest = RunOnCard(
      commands::RunImport, testing_support::CardOf({races[1], races[2]}), after_first);
  EXPECT_EQ(rest.status, 0) << rest.err;
  for (const char* name : kDatabase) {
    EXPECT_EQ(FileBytes(after_first.File(name)), FileBytes(runs.back()->File(name))) << name;
  }
}

}  // namespace

namespace {

using testing_support::DataDirectorySession;

// The command line as handicapper runs it; none of these lines may start the screens.
int RunCardCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return RunHandicapperCommandLine(argc, argv, out, err, [](const std::string&) {
    ADD_FAILURE() << "the screens started";
    return -1;
  });
}

// The command line of the card commands: what a wrong line gets, and an import refused while
// another program holds the data directory.
TEST(CardCommandLine, AWrongLineIsStatusTwoWithWhereTheUsageIs) {
  const char* lines[][4] = {{"handicapper", "predict", nullptr, nullptr},
                            {"handicapper", "import", "a.csv", "--frobnicate"},
                            {"handicapper", "export", "a", "b"}};
  for (const auto& line : lines) {
    int argc = 0;
    while (argc < 4 && line[argc] != nullptr) ++argc;
    std::ostringstream out, err;
    EXPECT_EQ(RunCardCommand(argc, line, out, err), 2) << line[1];
    EXPECT_NE(err.str().find(std::string("\nTry 'handicapper ") + line[1] + " --help'.\n"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

TEST(CardCommandLine, ImportIsRefusedWhileAnotherProgramHoldsTheDirectory) {
  DataDirectorySession dir;
  const std::filesystem::path card = dir.File("card.csv");
  std::ofstream(card, std::ios::binary) << testing_support::CardOf({testing_support::SampleRace()});
  const std::string info = FileBytes(dir.File("DOGINFO.DAT"));
  const std::string index = FileBytes(dir.File("DOGINDEX.DAT"));
  const std::string dir_path = dir.dir.path().string();
  const char* line[] = {"handicapper", "import", card.c_str(), "--dir", dir_path.c_str()};
  {
    files::PosixFileSystem file_system;
    files::DataDirectory files(file_system, dir_path);
    const files::DataDirectoryLock held(files);
    ASSERT_FALSE(held.refused());
    std::ostringstream out, err;
    EXPECT_EQ(RunCardCommand(5, line, out, err), 1);
    EXPECT_NE(err.str().find("is in use by another program (handicapper.lock)"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(FileBytes(dir.File("DOGINFO.DAT")), info);
    EXPECT_EQ(FileBytes(dir.File("DOGINDEX.DAT")), index);
  }
  std::ostringstream out, err;
  EXPECT_EQ(RunCardCommand(5, line, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "Read 1 race and 3 dogs: 3 new to the index, 0 already in it\n");
}

}  // namespace
