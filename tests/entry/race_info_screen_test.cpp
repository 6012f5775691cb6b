// The race info screen: its picture, the moves between its eight boxes, F1's help and the eight
// checks of F10 with their alerts, resets and working values.
#include <string>
#include <vector>

#include "entry_screens_fixture.h"

namespace {

using entry_testing::EntryScreensTest;
using entry_testing::kBackspace;
namespace scan = entry_testing::scan;

// Keys are scripted before the screen runs. An accepted F10 makes RaceInfoScreen return; in other
// cases the run stops when the script is empty, which is why there are two ways to call it.
class RaceInfoScreenTest : public EntryScreensTest {
 protected:
  // Sets the captions directly, in box order from DATE to # DOGS, with values that pass all eight
  // checks. A test can then spoil one box and know that only that box's check can fail. RaceFields
  // counts from 1 and the array from 0, hence the item - 1.
  void FillValidHeader() {
    const char* const captions[] = {"06/15/24", "A", "5", "HO", "1650", "30.10", "A", "8"};
    for (int item = 1; item <= 8; ++item) RaceFields[item]->SetCaption(captions[item - 1]);
  }
  // The box whose edit ran out of keys stays selected; the next run starts clean.
  void RunOutOfKeys() {
    RunUntilKeysRunOut(RaceInfoScreen);
    for (int item = 1; item <= 8; ++item) RaceFields[item]->Selected = false;
  }
};

TEST_F(RaceInfoScreenTest, DrawsTitleRedLabelsAndBoxesAndAcceptsAValidHeaderWithF10) {
  FillValidHeader();
  // A negative number stands for an extended key's scan code, a positive one for a plain
  // character.
  Keys({-scan::kF10});
  RaceInfoScreen();

  // The values right-aligned in their boxes.
  EXPECT_EQ(session.ScreenText(), testing_support::ScreenLiteral(R"(

                                 RACE INFO






         DATE    TM   RACE #    TRACK    DIST    RECORD    GRADE    # DOGS

       06/15/24   A      5        HO     1650     30.10       A         8













    F1 : Help                                                  F10 : Accept
)"));
  // An attribute is the foreground plus 16 times the background, so light grey (7) on blue (1) is
  // 23, and a bare 4 is red on black.
  EXPECT_EQ(session.AttrAt(33, 2), 7 + 16 * 1);
  for (const int column : {8, 18, 23, 33, 42, 50, 60, 69}) {  // the labels: red on black
    EXPECT_EQ(session.AttrAt(column, 9), 4) << column;
  }
  for (const int column : {8, 19, 25, 35, 42, 51, 62, 72}) {  // the boxes: light grey on blue
    EXPECT_EQ(session.AttrAt(column, 11), 7 + 16 * 1) << column;
  }

  EXPECT_TRUE(Alerts().empty());
  // F10 also turns captions into working numbers: "30.10" becomes 30.10 and "8" becomes 8.
  EXPECT_DOUBLE_EQ(TheRace.TrackRecordValue, 30.10);
  EXPECT_EQ(TheRace.DogCount, 8);
  EXPECT_EQ(LastKey, KeyF10);
}

TEST_F(RaceInfoScreenTest, F10OnBlankBoxesGivesTheEightAlertsInOrderAndStartsAgainOnDate) {
  // Two Rights leave DATE first, so ending on box 1 proves that the failed F10 moved the edit
  // back. Each of the eight blanks dismisses one alert.
  Keys({-scan::kRight, -scan::kRight, -scan::kF10, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
  RunOutOfKeys();

  // The checks do not follow the boxes from left to right: the order is 1, 4, 5, 6, 7, 8, 2, 3.
  // One F10 reports every failure instead of stopping at the first.
  const std::vector<std::string> expected = {
      "Please enter today's date.", "Bad or missing track code.", "Valid race distance:",
      "Track record range:",        "Please enter valid",         "# DOGS must be 2 to 9.",
      "TM must be A, E, S, or M.",  "Race # must be between"};
  EXPECT_EQ(AlertFirstLines(), expected);
  EXPECT_EQ(Beeps(), 8);
  EXPECT_EQ(LastVisited(RaceFields), 1);
  EXPECT_EQ(TheRace.DogCount, 0);
  // Blank means the zero template for the date and the record, not spaces.
  EXPECT_EQ(CaptionOf(RaceFields, 1), "00/00/00");
  EXPECT_EQ(CaptionOf(RaceFields, 6), "00.00");
}

TEST_F(RaceInfoScreenTest, EachBoxAcceptsItsRangeAndARejectedValueIsBlankedAfterItsAlert) {
  struct Case {
    int item;
    const char* typed;  // after a Backspace
    const char* alert;  // empty: accepted
    const char* caption;
    // The working values are compared even after a rejection, because the number is stored
    // although the caption is blanked: 0999 leaves 9.99 here and "00.00" in the box.
    double record;
    int dogs;
  };
  // Limits are inclusive and tested from both sides: 800 and 3500 pass, 799 and 3501 do not. A
  // value that fills its box, such as 3501, moves the edit on, so F10 is then pressed in the next
  // box and must still check the one left behind.
  const Case cases[] = {
      {5, "799", "Valid race distance:", "    ", 30.10, 8},
      {5, "3501", "Valid race distance:", "    ", 30.10, 8},
      {5, "650", "Valid race distance:", "    ", 30.10, 8},
      {5, "800", "", "800", 30.10, 8},
      {5, "3500", "", "3500", 30.10, 8},
      {6, "0999", "Track record range:", "00.00", 9.99, 8},
      {6, "7501", "Track record range:", "00.00", 75.01, 8},
      {6, "1000", "", "10.00", 10.00, 8},
      {6, "7500", "", "75.00", 75.00, 8},
      {8, "1", "# DOGS must be 2 to 9.", "  ", 30.10, 1},
      {8, "10", "# DOGS must be 2 to 9.", "  ", 30.10, 10},
      {8, "2", "", "2", 30.10, 2},
      {8, "9", "", "9", 30.10, 9},
      {2, "a", "", "A", 30.10, 8},
      {2, "", "TM must be A, E, S, or M.", " ", 30.10, 8},
      {7, "sa", "", "SA", 30.10, 8},
      {7, "s", "Please enter valid", "  ", 30.10, 8},
      {7, "0", "Please enter valid", "  ", 30.10, 8},
      {7, "9", "", "9", 30.10, 8},
      {3, "0", "Race # must be between", "  ", 30.10, 8},
      {3, "", "Race # must be between", "  ", 30.10, 8},
      {3, "1", "", "1", 30.10, 8},
      {3, "99", "", "99", 30.10, 8},
      {4, "ho", "", "HO", 30.10, 8},
      {4, "hx", "Bad or missing track code.", "  ", 30.10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " typed \"" + c.typed + "\"");
    // Refilled for each case, since a rejected one leaves its box blank.
    FillValidHeader();
    const std::size_t alerts_before = Alerts().size();
    for (int i = 1; i < c.item; ++i) Keys({-scan::kRight});
    // Backspace drops the valid caption, so an empty typed string really tests a blank box.
    Keys({kBackspace});
    session.backend.Type(c.typed);
    Keys({-scan::kF10});
    const bool accepted = std::string(c.alert).empty();
    if (accepted) {
      RaceInfoScreen();
    } else {
      Keys({' '});
      RunOutOfKeys();
    }

    const auto alerts = Alerts();
    // Exactly one new alert shows that the other seven boxes passed. The test stops here on a
    // mismatch because back() below needs an alert to exist.
    ASSERT_EQ(alerts.size(), alerts_before + (accepted ? 0 : 1));
    if (!accepted) {
      EXPECT_EQ(alerts.back()[0], c.alert);
    }
    EXPECT_EQ(CaptionOf(RaceFields, c.item), c.caption);
    EXPECT_DOUBLE_EQ(TheRace.TrackRecordValue, c.record);
    EXPECT_EQ(TheRace.DogCount, c.dogs);
  }
}

TEST_F(RaceInfoScreenTest, TheBoxesWrapAtBothEndsAndOnlyF10Leaves) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int item;  // edited when the keys ran out
  };
  const Case cases[] = {
      {"Left on DATE", {-scan::kLeft}, 8},
      {"End", {-scan::kEnd}, 8},
      {"Right on # DOGS", {-scan::kEnd, -scan::kRight}, 1},
      {"Enter", {entry_testing::kEnter}, 2},
      {"a filled box", {'0', '6', '1', '5', '2', '4'}, 2},
      {"Home", {-scan::kRight, -scan::kRight, -scan::kHome}, 1},
      {"Up, Down, PgUp, PgDn",
       {-scan::kRight, -scan::kUp, -scan::kDown, -scan::kPgUp, -scan::kPgDn}, 2},
      {"Ctrl+F10 and F3", {-scan::kRight, -scan::kCtrlF10, -scan::kF3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every run begins on DATE again, wherever the last one ended, so the cases do not depend on
    // each other.
    Keys(c.keys);
    RunOutOfKeys();
    EXPECT_EQ(LastVisited(RaceFields), c.item);
  }
  // Without F10 no check runs, even though most boxes are still blank.
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(RaceInfoScreenTest, F1ShowsTheTwoHelpBoxesAndReturnsToTheSameBox) {
  Keys({-scan::kRight, -scan::kRight, -scan::kF1, ' ', ' '});
  RunOutOfKeys();

  EXPECT_TRUE(data.Showed(5, "TM is time of race..."));
  EXPECT_TRUE(data.Showed(12, "RECORD: track record for DIST"));
  EXPECT_TRUE(data.Showed(5, "RED labels indicate critical"));
  EXPECT_TRUE(data.Showed(12, "with this screen."));
  // Both blanks went to the help boxes, one each; none reached the field. LastKey still holds F1
  // afterwards, so dismissing help does not overwrite it.
  EXPECT_EQ(session.backend.KeysLeft(), 0u);
  EXPECT_EQ(LastVisited(RaceFields), 3);
  EXPECT_EQ(LastKey, KeyF1);
}

}  // namespace
