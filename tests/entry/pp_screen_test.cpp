// The past-performance screen: its picture over the background image, the column and line
// methods with and without critical data entry, the line operations, F3's distance list, the
// nine checks of the dated lines and the key it is left with.
#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entry_screens_fixture.h"

namespace {

using entry_testing::EntryScreensTest;
using entry_testing::kEnter;
namespace scan = entry_testing::scan;

// These are the columns Enter visits while critical data entry is on, and the same ten that
// SetValidLine fills. An item number is (line - 1) * 19 + column.
constexpr int kCriticalColumns[] = {1, 3, 4, 7, 8, 9, 11, 13, 15, 17};

// The items of the given columns visited down each column, lines 1..6.
std::vector<int> DownColumns(std::vector<int> columns) {
  // Column 3 alone gives 3, 22, 41, 60, 79, 98, since one line down is 19 items further on.
  std::vector<int> items;
  for (int column : columns) {
    for (int line = 1; line <= 6; ++line) items.push_back(PPFieldItem(line, column));
  }
  return items;
}

// The fixture puts dog 2 of 3 on the screen with a real background image. Tests fill boxes through
// SetLine, SetValidLine or MarkLines, script keys, run PPScreen, and then read captions, marks,
// alerts and visited items.
class PPScreenTest : public EntryScreensTest {
 protected:
  void SetUp() override {
    EntryScreensTest::SetUp();
    std::ifstream image(data.File("PPSCREEN.DAT"), std::ios::binary);
    background.assign(std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>());
    // 80 columns by 25 rows at two bytes a cell make 4000. A fatal failure here returns before the
    // copy into the image slot, and the test body is then not run.
    ASSERT_EQ(background.size(), 4000u);
    std::copy(background.begin(), background.end(), ImageSlot(kSlotPPBackground));
    // The base SetUp selects dog 1 of none, so these values must come after it. Choosing the
    // middle dog makes a screen that shows dog 1 by mistake stand out.
    TheRace.DogCount = 3;
    TheRace.CurrentDog = 2;
    TheRace.Dogs[2].Name = "RAPID ROVER";
  }
  // As the exception ends PPScreen during an edit, the flags of all 114 boxes, 6 lines of 19, are
  // reset so that the next run's highlight can be read without a leftover.
  void RunOutOfKeys() {
    RunUntilKeysRunOut(PPScreen);
    for (int item = 1; item <= 114; ++item) PPFields[item]->Selected = false;
  }
  Field& Box(int line, int column) { return *PPFields[PPFieldItem(line, column)]; }
  std::string Caption(int line, int column) { return Box(line, column).GetCaption().str(); }
  // Only the columns named are changed. Later calls on the same line therefore add to or override
  // what is there, as when one column of a valid line is spoiled.
  void SetLine(int line, const std::vector<std::pair<int, const char*>>& captions) {
    for (const auto& [column, caption] : captions) Box(line, column).SetCaption(caption);
  }
  // Every box of a line that the checks accept.
  void SetValidLine(int line) {
    SetLine(line, {{1, "05/01/24"}, {3, "HO"}, {4, "1650"}, {7, "1"}, {8, "2"}, {9, "3"},
                   {11, "2"}, {13, "1"}, {15, "30.55"}, {17, "A"}});
  }
  // Line k holds k in its first, comment and last boxes, so a moved line shows where it went.
  void MarkLines() {
    for (int line = 1; line <= 6; ++line) {
      const std::string k = std::to_string(line);
      Box(line, 1).SetCaption("0" + k + "/0" + k + "/24");
      Box(line, 18).SetCaption("LINE " + k);
      Box(line, 19).SetCaption(std::string(1, static_cast<char>('A' + line - 1)));
    }
  }
  // The mark each line holds: 0 for a blank line, -1 for boxes of different lines.
  std::vector<int> Marks() {
    std::vector<int> marks;
    const race::PPLine blank = race::BlankPPLine();
    for (int line = 1; line <= 6; ++line) {
      // The mark stays -1 unless all three boxes agree, either on the blank values or on one line
      // number, so a mixed line cannot pass for a moved one.
      int mark = -1;
      if (Caption(line, 1) == blank.RaceDate.str() && Caption(line, 18) == blank.Comment.str() &&
          Caption(line, 19) == blank.TrackPosition.str()) {
        mark = 0;
      }
      for (int k = 1; k <= 6; ++k) {
        const std::string n = std::to_string(k);
        if (Caption(line, 1) == "0" + n + "/0" + n + "/24" && Caption(line, 18) == "LINE " + n &&
            Caption(line, 19) == std::string(1, static_cast<char>('A' + k - 1))) {
          mark = k;
        }
      }
      marks.push_back(mark);
    }
    return marks;
  }
  void WriteTrackRecord(int track, const std::vector<std::string>& entries) {
    // Opening for both reading and writing keeps the other tracks' records; output alone would
    // empty the file.
    std::fstream file(data.File("TKREC.DAT"), std::ios::binary | std::ios::in | std::ios::out);
    // A record is six entries of 13 bytes, a length byte and up to 12 characters, 78 in all.
    // Entries not given keep length 0 and count as empty.
    std::array<char, 78> record{};
    for (std::size_t k = 0; k < entries.size(); ++k) {
      record[k * 13] = static_cast<char>(entries[k].size());
      entries[k].copy(record.data() + k * 13 + 1, 12);
    }
    // Tracks are numbered from 1, so track 20 starts at byte 19 * 78 = 1482.
    file.seekp((track - 1) * 78);
    file.write(record.data(), record.size());
  }

  std::vector<char> background;
};

TEST_F(PPScreenTest, DrawsTheBackgroundTheDogsNameItsPostAndTheBoxes) {
  // The line has a track but no date, so PgDn can leave the screen without setting off the checks.
  SetLine(1, {{3, "HO"}, {18, "WIDE"}});
  Keys({-scan::kPgDn});
  PPScreen();

  // The headings come from the background image.
  for (int column = 1; column <= 80; ++column) {
    // Each cell is a character byte followed by its attribute byte. Row 10 starts at cell 720, so
    // column 1 is read from bytes 1440 and 1441.
    const int cell = (9 * 80 + column - 1) * 2;
    EXPECT_EQ(session.CharAt(column, 10), static_cast<std::uint8_t>(background[cell]));
    EXPECT_EQ(session.AttrAt(column, 10), static_cast<std::uint8_t>(background[cell + 1]));
  }
  // The dog's name and post on the background, its first line's track and comment in their
  // boxes, every other box blank.
  EXPECT_EQ(session.ScreenText(), testing_support::ScreenLiteral(R"(
 PAST PERFORMANCES            POST: 2                    most recent race first



                    Dog:      RAPID ROVER

 Red columns are rated; green ones are kept for reference only.

────────────────────────────────────────────────────────────────────────────────
  DATE   T TK DIST WTIME  WGT P O 8 ab S ab F LA/B  ART   ODDS GD     COMM     P
────────────────────────────────────────────────────────────────────────────────
00/00/00   HO      00.00 00.0                 00.0 00.00 00.00            WIDE
────────────────────────────────────────────────────────────────────────────────
00/00/00           00.00 00.0                 00.0 00.00 00.00
────────────────────────────────────────────────────────────────────────────────
00/00/00           00.00 00.0                 00.0 00.00 00.00
────────────────────────────────────────────────────────────────────────────────
00/00/00           00.00 00.0                 00.0 00.00 00.00
────────────────────────────────────────────────────────────────────────────────
00/00/00           00.00 00.0                 00.0 00.00 00.00
────────────────────────────────────────────────────────────────────────────────
00/00/00           00.00 00.0                 00.0 00.00 00.00
────────────────────────────────────────────────────────────────────────────────
 F1 Help   F3 List distances   F5 Critical entry   F9 Entry method
 Shift+F7 Insert   Ctrl+F8 Delete   PgUp/PgDn Other dog   Ctrl+F10 Done
)"));
  // Columns 30 and 42 are the ends of a 13-cell span, wider than the eleven letters of the name,
  // so the highlight covers a field and not just the text.
  EXPECT_EQ(session.AttrAt(30, 5), 0 + 16 * 7);
  EXPECT_EQ(session.AttrAt(42, 5), 0 + 16 * 7);
  EXPECT_EQ(session.AttrAt(30, 1), 7 + 16 * 1);
  EXPECT_EQ(session.AttrAt(80, 22), 7 + 16 * 1);
  EXPECT_EQ(LastKey, KeyPgDn);
}

TEST_F(PPScreenTest, EnterGoesDownTheCriticalColumnsAndFromGradeBackToDate) {
  Keys(std::vector<int>(60, kEnter));
  RunOutOfKeys();
  std::vector<int> expected =
      DownColumns(std::vector<int>(std::begin(kCriticalColumns), std::end(kCriticalColumns)));
  expected.push_back(1);
  EXPECT_EQ(Visited(PPFields), expected);
}

TEST_F(PPScreenTest, TheColumnMethodMovesOnFromTheBottomOfEachColumn) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<int> visited;  // after item 1
  };
  std::vector<int> all_columns;
  for (int column = 1; column <= 19; ++column) all_columns.push_back(column);
  // All 114 boxes come in column order and then item 1 again. The leading 1 is dropped because the
  // cases list only what follows the starting box.
  std::vector<int> every_box = DownColumns(all_columns);
  every_box.push_back(1);
  every_box.erase(every_box.begin());

  std::vector<int> six_enters(6, kEnter);
  // One Right reaches column 2, which critical entry skips, and the six Enters then walk down it
  // and off its bottom.
  std::vector<int> down_t = {-scan::kRight};
  down_t.insert(down_t.end(), six_enters.begin(), six_enters.end());

  // The first case switches critical entry off with F5 and the second relies on it being on
  // without a key, so each run must start with it on. In the last case six digits fill the date
  // box, whose slashes are not typed, and the move to item 20 needs no Enter.
  const Case cases[] = {
      {"critical data entry off: every column in turn", [] {
         std::vector<int> keys = {-scan::kF5};
         keys.insert(keys.end(), 114, kEnter);
         return keys;
       }(), every_box},
      {"critical data entry on: a column it skips goes back to item 1", down_t,
       {2, 21, 40, 59, 78, 97, 1}},
      {"a filled box moves like Enter", {'0', '5', '0', '1', '2', '4'}, {20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.keys);
    RunOutOfKeys();
    // A new pass starts on item 1; what follows is the case's own path.
    const std::vector<int> visited = Visited(PPFields);
    // Frames pile up over the cases, so only the tail of the visits belongs to this one. The size
    // must be checked first, or the iterator below could point before the beginning.
    ASSERT_GE(visited.size(), c.visited.size());
    EXPECT_EQ(std::vector<int>(visited.end() - static_cast<long>(c.visited.size()), visited.end()),
              c.visited);
  }
}

TEST_F(PPScreenTest, MovesOfTheArrowsHomeEndF6AndTheLineMethod) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int item;  // edited when the keys ran out
  };
  std::vector<int> right_19(19, -scan::kRight);
  const Case cases[] = {
      {"Right from item 19", right_19, 20},
      {"Left from item 1", {-scan::kLeft}, 114},
      {"Up from line 1", {-scan::kRight, -scan::kRight, -scan::kUp}, 114},
      {"Down from line 6", {-scan::kEnd, -scan::kLeft, -scan::kDown}, 1},
      {"Down", {-scan::kRight, -scan::kDown}, 21},
      {"End", {-scan::kEnd}, 114},
      {"Home", {-scan::kEnd, -scan::kHome}, 1},
      {"F6 from anywhere", {-scan::kEnd, -scan::kLeft, -scan::kF6}, 47},
      {"the line method", {-scan::kF9, kEnter, kEnter}, 3},
      {"the line method from item 19", [&] {
         std::vector<int> keys(right_19.begin(), right_19.end() - 1);
         keys.insert(keys.end(), {-scan::kF9, kEnter});
         return keys;
       }(), 20},
      {"the line method from item 114 to item 1", {-scan::kEnd, -scan::kF9, kEnter}, 1},
      {"F9 twice: down the column again", {-scan::kF9, -scan::kF9, kEnter}, 20},
      {"other keys stay", {-scan::kRight, -scan::kF2, -scan::kF10, -scan::kAltX}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.keys);
    RunOutOfKeys();
    EXPECT_EQ(LastVisited(PPFields), c.item);
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PPScreenTest, InsertingAndDeletingALineMovesTheLinesBelowIt) {
  struct Case {
    const char* name;
    void (*operation)(std::int16_t item);
    int line;
    std::vector<int> marks;  // 0: a blank line
  };
  const Case cases[] = {
      {"insert on line 2", InsertBlankLine, 2, {1, 0, 2, 3, 4, 5}},
      {"insert on line 6", InsertBlankLine, 6, {1, 2, 3, 4, 5, 0}},
      {"delete on line 2", DeleteLine, 2, {1, 3, 4, 5, 6, 0}},
      {"delete on line 6", DeleteLine, 6, {1, 2, 3, 4, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkLines();
    c.operation(static_cast<std::int16_t>(PPFieldItem(c.line, 5)));
    EXPECT_EQ(Marks(), c.marks);
    EXPECT_EQ(Caption(c.line == 2 ? 2 : 6, 6), "00.0");  // every box of the new blank line
    // The lines that changed are drawn at once.
    for (int line = c.line; line <= 6; ++line) {
      EXPECT_EQ(session.Row(2 * line + 10, 1, 8), Caption(line, 1));
      EXPECT_EQ(session.Row(2 * line + 10, 80, 80), Caption(line, 19));
    }
  }
}

TEST_F(PPScreenTest, ShiftF7TurnsToTheLineMethodAndCtrlF8KeepsTheMethod) {
  MarkLines();
  // Down reaches item 20. After the insert Enter goes to 21, one box right, and not to 39, the
  // next line down.
  Keys({-scan::kDown, -scan::kShiftF7, kEnter});
  RunOutOfKeys();
  EXPECT_EQ(Marks(), (std::vector<int>{1, 0, 2, 3, 4, 5}));
  EXPECT_EQ(LastVisited(PPFields), 21);

  MarkLines();
  // This run starts with the column method again, and the delete leaves it so: Enter goes from 20
  // to 39.
  Keys({-scan::kDown, -scan::kCtrlF8, kEnter});
  RunOutOfKeys();
  EXPECT_EQ(Marks(), (std::vector<int>{1, 3, 4, 5, 6, 0}));
  EXPECT_EQ(LastVisited(PPFields), 39);
}

TEST_F(PPScreenTest, F3InADistanceBoxPutsTheDistanceChosenForTheLinesTrack) {
  // HO is track 20. The empty second entry is not listed, so one Down from 800 lands on 1650.
  WriteTrackRecord(20, {" 800   36.27", "", "1650   30.10"});
  SetLine(1, {{3, "HO"}});
  SetLine(2, {{3, "XX"}, {4, "1980"}});

  Keys({-scan::kRight, -scan::kRight, -scan::kRight, -scan::kF3, -scan::kDown, kEnter});
  RunOutOfKeys();
  EXPECT_TRUE(data.Showed(10, " HO "));
  EXPECT_EQ(Caption(1, 4), "1650");
  EXPECT_EQ(LastVisited(PPFields), 4);
  EXPECT_EQ(testing_support::CellsText(session.backend.LastFrame(), 12, 15, 18), "1650");

  Keys({-scan::kDown, -scan::kRight, -scan::kRight, -scan::kRight, -scan::kF3, ' '});
  RunOutOfKeys();
  EXPECT_EQ(AlertFirstLines(), std::vector<std::string>{"INVALID track."});
  EXPECT_EQ(Caption(2, 4), "    ");
  EXPECT_EQ(LastVisited(PPFields), 23);

  // Elsewhere F3 does nothing.
  Keys({-scan::kRight, -scan::kRight, -scan::kF3});
  RunOutOfKeys();
  // The alert of the run before is still among the frames, so a count of one means this F3 added
  // none.
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(LastVisited(PPFields), 3);
}

TEST_F(PPScreenTest, ADatedLineWithNothingElseGetsTheNineAlertsInOrder) {
  SetLine(1, {{1, "05/01/24"}});
  Keys({-scan::kPgDn, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
  RunOutOfKeys();
  using Lines = std::array<std::string, 3>;
  // Grade is checked before ART although its column lies further right. Alerts trims only the ends
  // of a line, so the two blanks in the first ANY  KEY have to match as well.
  const std::vector<Lines> expected = {
      {"Invalid track code.", "Use a real one.", "ANY  KEY to continue..."},
      {"Invalid distance", "Valid 800 to 3500 feet", "ANY KEY to continue..."},
      {"Invalid post position.", "Reenter data.", "ANY KEY to continue..."},
      {"Invalid off call.", "Reenter data.", "ANY KEY to continue..."},
      {"Invalid 1/8th call.", "Reenter data.", "ANY KEY to continue..."},
      {"Invalid stretch call.", "Reenter data.", "ANY KEY to continue..."},
      {"Invalid finish position.", "Reenter data.", "ANY KEY to continue..."},
      {"Invalid grade...", "Please reenter", "ANY KEY to continue"},
      {"Invalid ART...", "Please reenter", "ANY KEY to continue"},
  };
  EXPECT_EQ(Alerts(), expected);
  // A failed check cancels PgDn: the screen stays open and editing starts again at item 1.
  EXPECT_EQ(LastVisited(PPFields), 1);
}

TEST_F(PPScreenTest, EachCheckRunsOverTheDatedLinesBeforeTheNextAndBlanksWhatFails) {
  SetValidLine(1);
  SetValidLine(2);
  SetLine(1, {{3, "XX"}, {17, "Z"}, {13, "9"}});
  SetLine(2, {{3, "QQ"}, {13, "0"}});
  SetLine(3, {{3, "ZZ"}});  // not dated: not checked
  Keys({-scan::kCtrlF10, ' ', ' ', ' ', ' '});
  RunOutOfKeys();

  const std::vector<std::string> expected = {"Invalid track code.", "Invalid track code.",
                                             "Invalid finish position.", "Invalid grade..."};
  EXPECT_EQ(AlertFirstLines(), expected);
  EXPECT_EQ(Caption(1, 3), "  ");
  EXPECT_EQ(Caption(2, 3), "  ");
  EXPECT_EQ(Caption(2, 13), " ");
  EXPECT_EQ(Caption(1, 17), "  ");
  EXPECT_EQ(Caption(1, 13), "9");
  EXPECT_EQ(Caption(3, 3), "ZZ");
  EXPECT_EQ(session.Row(12, 12, 13), "  ");
}

TEST_F(PPScreenTest, ItIsLeftWithPgUpPgDnOrCtrlF10AndNoDatedLineIsNotChecked) {
  const int keys[] = {scan::kPgUp, scan::kPgDn, scan::kCtrlF10};
  const EditKey left_with[] = {KeyPgUp, KeyPgDn, KeyCtrlF10};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(left_with[i]);
    SetValidLine(1);
    Keys({-keys[i]});
    // PPScreen is called directly because it must return with the single key given. An alert would
    // wait for another key and throw.
    PPScreen();
    EXPECT_EQ(LastKey, left_with[i]);
  }
  EXPECT_TRUE(Alerts().empty());

  // The zero date makes the line undated again, so the bad track XX no longer stops PgUp.
  SetLine(1, {{1, "00/00/00"}, {3, "XX"}});
  Keys({-scan::kPgUp});
  PPScreen();
  EXPECT_EQ(LastKey, KeyPgUp);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PPScreenTest, F1ShowsTheThreeHelpBoxesAndReturnsToTheSameBox) {
  Keys({-scan::kRight, -scan::kF1, ' ', ' ', ' '});
  RunOutOfKeys();
  EXPECT_TRUE(data.Showed(5, "T = time (A E S M)  TK = track"));
  EXPECT_TRUE(data.Showed(5, "ART = actual running time."));
  EXPECT_TRUE(data.Showed(12, "F5: Toggle critical data entry"));
  EXPECT_TRUE(data.Showed(11, "Hit CTRL F10 when done"));
  // The box cuts the last line to 30 characters.
  EXPECT_TRUE(data.Showed(12, "entering past performance data "));
  EXPECT_FALSE(data.Showed(12, "entering past performance data."));
  // All three spaces are used up, one for each help box, and none is left to be typed into the
  // form.
  EXPECT_EQ(session.backend.KeysLeft(), 0u);
  EXPECT_EQ(LastVisited(PPFields), 2);
}

// The Linux console's keymap has no Ctrl+F8 and Ctrl+F10: there plain F8 deletes the line, plain
// F10 finishes, and the help says so. Elsewhere plain F8 and F10 do nothing on this screen.
TEST_F(PPScreenTest, OnTheConsoleF8DeletesTheLineAndF10Finishes) {
  // The flag must be set before PPScreen runs, as it changes what plain F8 and F10 do and how the
  // help names them.
  session.backend.keymap_lacks_ctrl_f8_f10 = true;
  SetValidLine(1);
  Keys({-scan::kF10});
  PPScreen();
  // Plain F10 is reported as KeyCtrlF10, so a caller sees the same result on either kind of
  // keyboard.
  EXPECT_EQ(LastKey, KeyCtrlF10);

  MarkLines();
  Keys({-scan::kDown, -scan::kF8, kEnter});
  RunOutOfKeys();
  EXPECT_EQ(Marks(), (std::vector<int>{1, 3, 4, 5, 6, 0}));

  Keys({-scan::kF1, ' ', ' ', ' '});
  RunOutOfKeys();
  EXPECT_TRUE(data.Showed(10, "F8: Delete current line"));
  // The text looked for just above is also part of the CTRL F8 wording, so this second check is
  // what tells the two apart.
  EXPECT_FALSE(data.Showed(10, "CTRL F8: Delete current line"));
  EXPECT_TRUE(data.Showed(11, "Hit F10 when done"));
  EXPECT_FALSE(data.Showed(11, "Hit CTRL F10 when done"));
}

TEST_F(PPScreenTest, ElsewherePlainF8AndF10DoNothing) {
  MarkLines();
  // The keymap flag keeps its default here. Had F10 left the screen, PPScreen would have returned
  // without using the Enter, and RunUntilKeysRunOut would fail.
  Keys({-scan::kDown, -scan::kF8, -scan::kF10, kEnter});
  RunOutOfKeys();
  EXPECT_EQ(Marks(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(LastKey, KeyEnter);
}

}  // namespace
