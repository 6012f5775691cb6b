// The menu's operations on a race set up through the Enter Data seam: Predict's screens, the
// printout and the count of rated lines; Save Data and Clear Data; a second run recalling the
// saved dogs on the dog screen.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "entry/dog_screen.h"
#include "entry/form_tables.h"
#include "entry/form_transfers.h"
#include "entry/race_in_memory.h"
#include "entry/race_info_screen.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "platform/key_decoder.h"
#include "race/dog_entry_image.h"
#include "shell/run_handicapper.h"
#include "support/file_bytes.h"
#include "support/handicapper_session.h"
#include "support/race_script.h"

namespace {

using testing_support::FileBytes;

using testing_support::CellsText;
using testing_support::DataDirectorySession;
using testing_support::KeyScript;
using testing_support::Template;
using testing_support::TypedRace;
namespace scan = platform::scan;

// The dogs of the sample race put straight into slots 1..3, as the screens would store them.
void PutDogs(const TypedRace& race) {
  TheRace.DogCount = static_cast<std::int16_t>(race.dogs.size());
  for (std::int16_t slot = 1; slot <= TheRace.DogCount; ++slot) {
    const auto& typed = race.dogs[static_cast<std::size_t>(slot - 1)];
    race::DogEntry dog = race::BlankDogEntry();
    dog.Name = typed.name;
    dog.Kennel = typed.kennel;
    dog.Starts = typed.starts;
    dog.Wins = typed.wins;
    dog.Places = typed.places;
    dog.Shows = typed.shows;
    dog.Sex = typed.sex;
    dog.Whelp = Template("00/00", typed.whelp);
    dog.Sire = typed.sire;
    dog.Dam = typed.dam;
    dog.Post = std::to_string(slot);
    for (std::size_t k = 0; k < typed.lines.size(); ++k) {
      const auto& line = typed.lines[k];
      race::PPLine& row = dog.PP[k];
      row.RaceDate = Template("00/00/00", line.date);
      row.TrackCode = line.track;
      row.Distance = line.distance;
      row.OffCall = line.off;
      row.FinishPosition = line.finish;
      row.ActualTime = Template("00.00", line.actual_time);
      row.Grade = line.grade;
    }
    TheRace.Dogs[slot] = dog;
  }
}

TEST(MenuSeam, PredictShowsBothScreensPrintsAndCountsTheRatedLines) {
  const TypedRace race = testing_support::SampleRace();
  DataDirectorySession run;
  MenuActions actions = DefaultMenuActions();
  actions.EnterData = [&race] {
    RaceInfoScreen();
    StoreRaceInfoForm();
    PutDogs(race);
  };
  KeyScript keys;
  keys.Enter().Then(testing_support::RaceInfoKeys(race));
  keys.Press(scan::kRight).Enter().Enter().Enter().Type("y");  // Predict, print
  keys.Press(scan::kLeft).Enter().Type("y").Type("n").Enter();  // Exit, not saved
  keys.To(run.keys());
  ASSERT_EQ(RunHandicapper(run.session.machine, actions), 0);
  EXPECT_TRUE(run.Showed(21, " ADJUSTED CATEGORY FIGURES "));
  EXPECT_TRUE(run.Showed(21, " ADJUSTED FINAL SCORES "));
  EXPECT_TRUE(run.Showed(7, "ALPHA ARROW"));
  EXPECT_NE(run.keys().Printed().find("Perfecta Key: 1 /ALL   ALL /1\r\n"), std::string::npos);
  // TKREC.DAT knows no 1650 at SO here: the default record applies, so the rows are still rated.
  bool counted = false;
  for (const auto& frame : run.keys().Frames()) {
    counted |= CellsText(frame.cells, 4, 1, 23) == "Total PP lines eval = 6";
  }
  EXPECT_TRUE(counted);
}

TEST(MenuSeam, SaveWritesTheDogsClearBlanksThemAndTheNextRunRecallsThem) {
  const TypedRace race = testing_support::SampleRace();
  DataDirectorySession first;
  MenuActions actions = DefaultMenuActions();
  actions.EnterData = [&race] { PutDogs(race); };
  KeyScript keys;
  keys.Enter();                                                     // Enter Data
  keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");   // Save Data
  keys.Press(scan::kRight).Press(scan::kRight).Press(scan::kRight).Enter().Type("y");  // Clear
  keys.Press(scan::kLeft).Enter().Type("y").Enter();                // Exit
  keys.To(first.keys());
  std::array<std::array<std::uint8_t, race::kDogEntryBytes>, 3> saved{};
  actions.ClearRaceData = [&saved] {
    for (int slot = 1; slot <= 3; ++slot) race::EncodeDogEntry(TheRace.Dogs[slot], saved[slot - 1]);
    ClearRaceData();
  };
  ASSERT_EQ(RunHandicapper(first.session.machine, actions), 0);

  // Saved: three records in slot order, the index in name order.
  const std::string info = FileBytes(first.File("DOGINFO.DAT"));
  ASSERT_EQ(info.size(), 3u * race::kDogEntryBytes);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(info.substr(i * race::kDogEntryBytes, race::kDogEntryBytes),
              std::string(saved[i].begin(), saved[i].end()));
  }
  const std::string index = FileBytes(first.File("DOGINDEX.DAT"));
  ASSERT_EQ(index.size(), 66u);
  EXPECT_EQ(index.substr(1, 11), "ALPHA ARROW");
  // Cleared: every slot blank and the forms at their blank values.
  for (int slot = 1; slot <= 9; ++slot)
    EXPECT_EQ(TheRace.Dogs[slot], race::BlankDogEntry()) << slot;
  EXPECT_EQ(TheRace.Header, race::BlankRaceInfo());
  EXPECT_TRUE(first.Showed(13, "Clearing memory..."));

  // A second run in the same directory: the dog screen finds each dog by its name.
  DataDirectorySession second;
  for (const char* name : {"DOGINFO.DAT", "DOGINDEX.DAT"}) {
    std::filesystem::copy_file(first.File(name), second.File(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
  MenuActions recall = DefaultMenuActions();
  recall.EnterData = [] {
    TheRace.DogCount = 3;
    DogScreen();
    StoreDogForm();
  };
  KeyScript names;
  names.Enter().Then(testing_support::RecallDogKeys(race));
  names.Press(scan::kLeft).Enter().Type("y").Type("n").Enter();
  names.To(second.keys());
  ASSERT_EQ(RunHandicapper(second.session.machine, recall), 0);
  for (int slot = 1; slot <= 3; ++slot) {
    std::array<std::uint8_t, race::kDogEntryBytes> image{};
    race::EncodeDogEntry(TheRace.Dogs[slot], image);
    EXPECT_EQ(image, saved[slot - 1]) << slot;
  }
  EXPECT_FALSE(second.Showed(13, "Not found..."));
}

}  // namespace
