// `make demo`'s recipe on a fresh directory, and an installed copy laying out its own data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/key_decoder.h"
#include "support/pty_run.h"
#include "support/race_script.h"
#include "support/temp_dir.h"

namespace {

using testing_support::KeyScript;
using testing_support::PtyRun;
using testing_support::Terminal;
namespace scan = platform::scan;

// Both conditions are needed: the terminal must have switched to the alternate screen, and the
// menu's Exit entry must be drawn on row 2.
bool ShowsMenu(const Terminal& terminal) {
  return terminal.alternate_screen() && terminal.RowText(2).find(" Exit ") != std::string::npos;
}

TEST(Demo, TheSampleDogsRecallByNameAndPredict) {
  testing_support::TempDir parent;
  // Only the parent exists at this point; the start script is given a path that has yet to be
  // created.
  const std::filesystem::path demo = parent.path() / "demo";
  PtyRun run(PtyRun::Setup{"/bin/bash",
                           {std::string(SOURCE_TOP) + "/tools/start-program", "handicapper",
                            demo.string(), BUILD_TOP},
                           parent.path().string()});
  ASSERT_TRUE(run.ReadUntil(ShowsMenu, std::chrono::seconds(120)));

  // Today's race at SO over 1650 feet with three of the sample dogs, recalled by name.
  testing_support::TypedRace race{"122226", "E", "3", "SO", "1650", "2985", "A", "3", {}};
  for (const char* name : {"RAPID ROBIN", "BLUE RIVER RUN", "KELSO FLASH"}) {
    // Only the name is filled in, so whatever else the later screens show for the dog has to come
    // from the demo's own database.
    testing_support::TypedDog dog;
    dog.name = name;
    race.dogs.push_back(dog);
  }
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race)).Then(testing_support::RecallDogKeys(race));
  keys.Press(scan::kCtrlF10);
  // The keys go out in one burst, so the test then waits on what the screen shows rather than on
  // each key.
  run.Send(keys.Xterm());
  // The summary: each dog with its most recent race (RAPID ROBIN last ran on 12/15/26).
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    // The 7 is the days since the last race, from 12/15/26 to the typed race date of 12/22/26. The
    // spaces around it keep it from matching a digit inside a longer number.
    return t.RowText(3).find("RAPID ROBIN") != std::string::npos &&
           t.RowText(3).find(" 7 ") != std::string::npos && t.Shows("BLUE RIVER RUN") &&
           t.Shows("KELSO FLASH");
  }));
  // The first Enter ends the summary and returns to the menu, where Right moves from Enter Data to
  // Predict.
  run.Send(KeyScript().Enter().Press(scan::kRight).Enter().Xterm());  // Predict
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.Shows(" ADJUSTED CATEGORY FIGURES ") && t.RowText(3).find("RAPID ROBIN") != std::string::npos;
  }));
  EXPECT_EQ(run.terminal().RowText(3).find("99.99"), std::string::npos);  // rated rows
  run.Send(KeyScript().Enter().Xterm());
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Shows(" ADJUSTED FINAL SCORES "); }));
  EXPECT_TRUE(run.terminal().Shows("Quiniela Key: "));
  // Enter leaves the scores and "n" declines the printout. Left then goes round from the first
  // menu entry to Exit, "y" confirms it, and the second "n" declines saving the race, which is
  // still unsaved.
  run.Send(KeyScript().Enter().Type("n").Press(scan::kLeft).Enter().Type("y").Type("n").Enter().Xterm());
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(60));
}

TEST(Install, AnInstalledCopyLaysOutADirectoryAndStartsThere) {
  testing_support::TempDir prefix;
  // The single quotes keep a path with spaces in one piece for the shell. Only standard output is
  // discarded, so an error from cmake still reaches the test log.
  const std::string install = "cmake --install '" + std::string(BUILD_TOP) + "' --prefix '" +
                              prefix.path().string() + "' > /dev/null";
  // Fatal on failure, since everything below runs from the installed copy.
  ASSERT_EQ(std::system(install.c_str()), 0);
  for (const char* file : {"bin/handicapper", "bin/recordbook", "bin/mkdata",
                           "share/handicapper/DOGINFO.DAT", "share/handicapper/DOGINDEX.DAT",
                           "share/handicapper/PPSCREEN.DAT", "share/handicapper/MENUSCRN.DAT",
                           "share/handicapper/TKREC.DAT", "share/man/man1/handicapper.1",
                           "share/man/man1/recordbook.1", "share/man/man1/mkdata.1",
                           "share/man/man5/handicapper-cards.5"}) {
    // Not fatal, so one run reports every file that is missing, each by name.
    EXPECT_TRUE(std::filesystem::exists(prefix.path() / file)) << file;
  }
  const std::filesystem::path data = prefix.path() / "races";
  // The installed mkdata is given just the target directory, not the build tree, so it has to find
  // its sample files by itself.
  const std::string lay_out = "'" + (prefix.path() / "bin/mkdata").string() + "' '" + data.string() + "' > /dev/null";
  ASSERT_EQ(std::system(lay_out.c_str()), 0);
  EXPECT_EQ(std::filesystem::file_size(data / "TKREC.DAT"), 4992u);

  PtyRun run(PtyRun::Setup{(prefix.path() / "bin/handicapper").string(), {}, data.string()});
  ASSERT_TRUE(run.ReadUntil(ShowsMenu));
  // No race was entered, so unlike the demo's exit there is no question about saving and no "n" to
  // answer it.
  run.Send(KeyScript().Press(scan::kLeft).Enter().Type("y").Enter().Xterm());
  testing_support::ExpectEndedAndRestored(run, 0, std::chrono::seconds(60));
}

}  // namespace
