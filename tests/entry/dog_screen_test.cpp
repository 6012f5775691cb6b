// The dog screen: the rows it shows and visits, Enter and F3 in a name box against a dog
// database written here by hand, and the counts and names checks of F10.
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "entry_screens_fixture.h"
#include "race/dog_entry_image.h"

namespace {

using entry_testing::EntryScreensTest;
using entry_testing::kEnter;
namespace scan = entry_testing::scan;

// Seventeen blanks fill a name box to its full width, columns 1 to 17 on the screen. The sire and
// dam boxes get the same caption when a row is cleared.
const std::string kNoName(17, ' ');

class DogScreenTest : public EntryScreensTest {
 protected:
  // The base SetUp sets DogCount to 0, so the two dogs must be set after it.
  void SetUp() override {
    EntryScreensTest::SetUp();
    TheRace.DogCount = 2;
  }
  // The exception leaves DogScreen in the middle of an edit. Selected is cleared on all 90 boxes
  // before the next run, because Visited takes the first highlighted box of a frame and a leftover
  // one could be reported in place of the real one.
  void RunOutOfKeys() {
    RunUntilKeysRunOut(DogScreen);
    for (int item = 1; item <= 90; ++item) DogFields[item]->Selected = false;
  }
  // Captions go in from column 1 on. Columns past the end of the list keep what they held, so a
  // one-element list changes the name alone.
  void SetRow(int dog, const std::vector<std::string>& captions) {
    for (std::size_t j = 0; j < captions.size(); ++j) {
      DogFields[DogFieldItem(dog, static_cast<int>(j) + 1)]->SetCaption(captions[j]);
    }
  }
  std::string Caption(int dog, int column) const {
    return CaptionOf(DogFields, DogFieldItem(dog, column));
  }

  // DOGINDEX.DAT and DOGINFO.DAT holding the dogs given, in that (name) order.
  void StoreDogs(const std::vector<race::DogEntry>& dogs) {
    // Truncating replaces the database of an earlier call. Both streams close when the function
    // returns, so the screen run afterwards reads complete files.
    std::ofstream index(data.File("DOGINDEX.DAT"), std::ios::binary | std::ios::trunc);
    std::ofstream info(data.File("DOGINFO.DAT"), std::ios::binary | std::ios::trunc);
    for (std::size_t record = 0; record < dogs.size(); ++record) {
      const std::string name = dogs[record].Name.str();
      // An index entry is 22 bytes: the name's length, up to 17 characters from byte 1, and the
      // record number in bytes 18 to 21, low byte first. The third dog is record 2, so byte 18
      // holds 2 and the next three hold 0.
      std::array<char, 22> entry{};
      entry[0] = static_cast<char>(name.size());
      name.copy(entry.data() + 1, name.size());
      for (int i = 0; i < 4; ++i) entry[18 + i] = static_cast<char>((record >> (8 * i)) & 0xFF);
      index.write(entry.data(), entry.size());
      std::array<std::uint8_t, race::kDogEntryBytes> image;
      race::EncodeDogEntry(dogs[record], image);
      // Images have a fixed size and are written in index order, so a record number times
      // kDogEntryBytes is the image's offset in the file.
      info.write(reinterpret_cast<const char*>(image.data()), image.size());
    }
  }
  // Setting a past-performance line as well as the row's own fields makes the whole-entry
  // comparison show that more than the visible boxes is loaded.
  static race::DogEntry StoredDog(const char* name, const char* kennel) {
    race::DogEntry dog = race::BlankDogEntry();
    dog.Name = name;
    dog.Kennel = kennel;
    dog.Starts = "12";
    dog.Wins = "3";
    dog.Whelp = "04/21";
    dog.Sire = "OLD SMOKEY";
    dog.Post = "6";
    dog.PP[0].RaceDate = "05/01/24";
    dog.PP[0].TrackCode = "HO";
    return dog;
  }
};

TEST_F(DogScreenTest, TwoDogsShowRowsSevenAndNineOnlyUnderRedAndGreenLabels) {
  // Row 3 holds a name although DogCount is 2, so the blank cells checked on row 11 show that the
  // count decides what is drawn.
  SetRow(3, {"GHOST"});
  Keys({-scan::kF10});
  RunUntilKeysRunOut(DogScreen);  // two nameless dogs: the first alert waits for a key

  // The first frame was taken at the first wait for a key, before F10 brought up the alert.
  const auto& shown = session.backend.Frames().front().cells;
  EXPECT_EQ(testing_support::CellsText(shown, 1, 35, 40), " DOGS ");
  EXPECT_EQ(testing_support::CellsText(shown, 5, 1, 17), "     DOGNAME     ");
  EXPECT_EQ(testing_support::CellsText(shown, 5, 60, 76), "        DAM      ");
  const int red = 4, green = 2;
  const int marks[][2] = {{1, red},    {19, green}, {22, red}, {25, red},   {28, red},
                          {31, red},   {34, green}, {36, green}, {42, green}, {60, green}};
  for (const auto& mark : marks) EXPECT_EQ(testing_support::CellAttr(shown, mark[0], 5), mark[1]);
  const std::uint8_t box = 7 + 16 * 1, screen = 7;
  EXPECT_EQ(testing_support::CellAttr(shown, 76, 7), box);
  EXPECT_EQ(testing_support::CellAttr(shown, 76, 9), box);
  EXPECT_EQ(testing_support::CellAttr(shown, 19, 8), screen);
  EXPECT_EQ(testing_support::CellAttr(shown, 1, 11), screen);  // dog 3 is not drawn
  EXPECT_EQ(testing_support::CellsText(shown, 11, 1, 17), std::string(17, ' '));
}

TEST_F(DogScreenTest, MovesWrapOverTheTwentyBoxesOfTwoDogs) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int item;
  };
  // Items run ten to a dog, so dog 2's kennel is item 12. Up and Down past the first or last dog
  // go to item 20 or item 1, not to the same column: End, Left, Left reaches 18, and Down then
  // gives 1.
  const Case cases[] = {
      {"End", {-scan::kEnd}, 20},
      {"Up from dog 1", {-scan::kRight, -scan::kRight, -scan::kUp}, 20},
      {"Down from dog 2", {-scan::kEnd, -scan::kLeft, -scan::kLeft, -scan::kDown}, 1},
      {"Down from dog 1", {-scan::kRight, -scan::kDown}, 12},
      {"Left from the first box", {-scan::kLeft}, 20},
      {"Right from the last box", {-scan::kEnd, -scan::kRight}, 1},
      {"Enter in another box", {-scan::kRight, kEnter}, 3},
      {"F3 in another box", {-scan::kRight, -scan::kF3}, 2},
      {"Home", {-scan::kEnd, -scan::kHome}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.keys);
    RunOutOfKeys();
    EXPECT_EQ(LastVisited(DogFields), c.item);
  }
  EXPECT_EQ(Beeps(), 0);  // no name box asked the database
}

TEST_F(DogScreenTest, EnterOrF3InANameBoxLoadsAStoredDogAndEnterOnANewNameMovesToKennel) {
  const race::DogEntry rover = StoredDog("RAPID ROVER", "12");
  StoreDogs({StoredDog("ANGEL EYES", "4"), rover, StoredDog("ZIPPY", "7")});
  struct Case {
    const char* name;
    std::vector<int> keys;  // in dog 2's name box
    bool found;
    int item;
  };
  // A stored name sends Enter on to the starts, item 13, while F3 stays in the name box. Right
  // leaves the box without a lookup, which is why it must not beep.
  const Case cases[] = {
      {"Enter on a stored name", {kEnter}, true, 13},
      {"F3 on a stored name", {-scan::kF3}, true, 11},
      {"Enter on a new name", {'B', 'O', 'B', kEnter}, false, 12},
      {"a new name ended by Right", {'B', 'O', 'B', -scan::kRight}, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the race data and the captions are cleared, or a dog loaded by an earlier case would
    // still be there for the next one.
    for (int slot = 1; slot <= 2; ++slot) TheRace.Dogs[slot] = race::BlankDogEntry();
    SetRow(2, {kNoName, "  ", "  ", "  ", "  ", "  ", " ", "00/00", kNoName, kNoName});
    // The beep count runs on over the cases, so each case compares with its own starting value.
    const int beeps = Beeps();
    Keys({-scan::kDown});
    if (c.found) {
      // Lower-case typing must still find the name stored in capitals.
      Keys({'r', 'a', 'p', 'i', 'd', ' ', 'r', 'o', 'v', 'e', 'r'});
    }
    Keys(c.keys);
    RunOutOfKeys();

    EXPECT_EQ(LastVisited(DogFields), c.item);
    if (c.found) {
      EXPECT_EQ(TheRace.Dogs[2], rover);
      EXPECT_EQ(Caption(2, 2), "12");
      EXPECT_EQ(Caption(2, 9), "OLD SMOKEY");
      // The row is drawn at once.
      EXPECT_EQ(testing_support::CellsText(session.backend.LastFrame(), 9, 19, 26), "12 12  3");
      EXPECT_EQ(Beeps(), beeps);
    } else {
      EXPECT_EQ(TheRace.Dogs[2], race::BlankDogEntry());
      EXPECT_EQ(Caption(2, 2), "  ");
      EXPECT_EQ(Beeps(), beeps + (c.keys.back() == kEnter ? 1 : 0));
    }
  }
  EXPECT_TRUE(data.Showed(13, "Not found..."));
}

TEST_F(DogScreenTest, WinsPlacesAndShowsAboveTheStartsBlankTheFourBoxesBeforeTheAlert) {
  struct Case {
    const char* starts;
    const char* wins;
    const char* places;
    const char* shows;
    bool passes;
  };
  // 3 + 2 + 1 = 6 fails against 5 starts and passes against 6, so equality is allowed. Blanks
  // count as zero: one win with blank starts fails.
  const Case cases[] = {
      {"5", "3", "2", "1", false},
      {"6", "3", "2", "1", true},
      {"  ", "  ", "  ", "  ", true},
      {"  ", "1", "  ", "  ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.starts) + "/" + c.wins + "/" + c.places + "/" + c.shows);
    SetRow(1, {"REX", "1", c.starts, c.wins, c.places, c.shows});
    // Dog 2 is valid, 3 against 9, so its boxes must come through dog 1's failure unchanged.
    SetRow(2, {"MAX", "2", "9", "1", "1", "1"});
    const std::size_t alerts_before = Alerts().size();
    Keys({-scan::kF10});
    if (c.passes) {
      // A direct call has to return by itself; an unexpected alert would find no key and throw.
      DogScreen();
      EXPECT_EQ(Alerts().size(), alerts_before);
      EXPECT_EQ(Caption(1, 3), c.starts);
      continue;
    }
    Keys({' '});
    RunOutOfKeys();
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), alerts_before + 1);
    EXPECT_EQ(alerts.back(), (std::array<std::string, 3>{"W P S total exceeds",
                                                         "the number of starts.",
                                                         "ANY KEY to continue..."}));
    for (int column = 3; column <= 6; ++column) EXPECT_EQ(Caption(1, column), "  ");
    EXPECT_EQ(Caption(1, 2), "1");
    EXPECT_EQ(Caption(2, 3), "9");
    EXPECT_EQ(LastVisited(DogFields), 1);
  }
  // The alert stood over the blanked boxes.
  for (const auto& frame : session.backend.Frames()) {
    if (testing_support::RowShows(frame.cells, 12, "W P S total exceeds")) {
      // Columns 22 to 32 of row 7 span dog 1's four count boxes. The alert starts at row 11, so it
      // does not cover them.
      EXPECT_EQ(testing_support::CellsText(frame.cells, 7, 22, 32), std::string(11, ' '));
    }
  }
}

TEST_F(DogScreenTest, EveryNamelessDogGetsItsAlertAfterTheCountsAndAStarIsAName) {
  TheRace.DogCount = 3;
  SetRow(1, {kNoName, "  ", "1", "2"});
  // One F10 runs all the checks: 2 wins against 1 start, then three missing names. Each alert
  // takes one space, with no return to editing in between.
  Keys({-scan::kF10, ' ', ' ', ' ', ' '});
  RunOutOfKeys();
  const std::vector<std::string> expected = {"W P S total exceeds", "Missing dog name(s).",
                                             "Missing dog name(s).", "Missing dog name(s)."};
  EXPECT_EQ(AlertFirstLines(), expected);
  EXPECT_EQ(Alerts().back()[1], "ENTER * for scratch.");

  // Only the names are set again. Dog 1's counts were blanked by the failed check above, so they
  // now pass as zeros.
  SetRow(1, {"*"});
  SetRow(2, {"*"});
  SetRow(3, {"REX"});
  Keys({-scan::kF10});
  DogScreen();
  EXPECT_EQ(Alerts().size(), expected.size());
}

}  // namespace
