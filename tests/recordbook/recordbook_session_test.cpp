// Whole runs of recordbook on the headless platform, in a data directory of their own: the
// missing-file report, the form and its introduction, choosing a track, moving through the grid,
// and what the confirmation leaves in TKREC.DAT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap_usage.h"
#include "platform/key_decoder.h"
#include "recordbook/run_recordbook.h"
#include "screen/image_store.h"
#include "support/handicapper_session.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CellAttr;
using testing_support::CellsText;
using testing_support::DataDirectorySession;
using testing_support::ScreenCells;
namespace scan = platform::scan;

using Bytes = std::vector<std::uint8_t>;

// Six entries of 13 bytes, 6 * 13 = 78.
constexpr int kRecordBytes = 78;
constexpr int kTrackPL = 37;  // PL and PI
constexpr std::uint8_t kNormal = 0x07;
// A text attribute is the foreground plus 16 times the background, so this one is 0x17.
constexpr std::uint8_t kObject = 7 + 16 * 1;     // light grey on blue
constexpr std::uint8_t kHighlight = 0 + 16 * 7;  // black on light grey
constexpr std::uint8_t kIntroduction = 0 + 16 * 3;

// One 13-byte entry: the length byte, then the characters. `stale` fills the characters of an
// empty entry with bytes that carry no meaning.
Bytes Entry(std::string_view text, std::string_view stale = {}) {
  // Starts as 13 zeros, so whatever the text does not cover stays zero. The text may have at most
  // 12 characters; a longer one would be copied past the end of the vector.
  Bytes bytes(13, 0);
  bytes[0] = static_cast<std::uint8_t>(text.size());
  // Stale bytes are used only when the text is empty. The length byte then stays 0, which is what
  // marks the entry as empty whatever follows it.
  const std::string_view characters = text.empty() ? stale : text;
  std::copy(characters.begin(), characters.end(), bytes.begin() + 1);
  return bytes;
}

// A record from its six entries, empty ones zero-filled as the writer leaves them.
Bytes Record(std::initializer_list<std::string_view> texts) {
  Bytes bytes;
  for (std::string_view text : texts) {
    const Bytes entry = Entry(text);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  // Six entries already make 78 bytes and are left as they are; a shorter list would be padded
  // with zeros to a whole record.
  bytes.resize(kRecordBytes, 0);
  return bytes;
}

// Entries 1..3 filled; entries 4..6 empty but holding stale characters, which must not show.
Bytes ThreeEntryRecord() {
  Bytes bytes;
  for (const Bytes& entry : {Entry(" 800   36.27"), Entry("1650   30.11"), Entry(" 550   31.00"),
                             Entry("", "2000   40.00"), Entry("", "9999   99.99"), Entry("")}) {
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

// Overwrites one record of an existing file. Opening for both reading and writing keeps the other
// records; opening for output alone would empty the file first.
void PutRecord(const std::filesystem::path& path, int track, const Bytes& record) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // Tracks count from 1, so track 37 starts at byte 36 * 78 = 2808.
  file.seekp((track - 1) * kRecordBytes);
  file.write(reinterpret_cast<const char*>(record.data()), kRecordBytes);
}

// Box 1..12 of the grid: distances in column 45, records in column 54, rows 5, 7, ..., 15.
int BoxColumn(int box) { return box <= 6 ? 45 : 54; }
// Boxes 1..6 and 7..12 run down the same six rows. Box 8 gives (8 - 1) % 6 + 1 = 2, so row 3 + 2 *
// 2 = 7, the row of box 2.
int BoxRow(int box) { return 3 + 2 * ((box - 1) % 6 + 1); }
// A distance has four digits; a record such as 29.75 has five cells with its point.
int BoxWidth(int box) { return box <= 6 ? 4 : 5; }
std::string BoxText(const ScreenCells& cells, int box) {
  return CellsText(cells, BoxRow(box), BoxColumn(box), BoxColumn(box) + BoxWidth(box) - 1);
}
// The grid box drawn highlighted, 0 when none is.
int HighlightedBox(const ScreenCells& cells) {
  // Looks at the first cell of each box only. The track code box on row 1 is not among them, so 0
  // also comes back while the code is being typed.
  for (int box = 1; box <= 12; ++box) {
    if (CellAttr(cells, BoxColumn(box), BoxRow(box)) == kHighlight) return box;
  }
  return 0;
}

// Googletest builds a new fixture for each test, so every test has its own data directory, keys
// and frames. A test queues its whole script first and then runs the program, which takes the keys
// at its waits.
class RecordbookSession : public ::testing::Test {
 protected:
  DataDirectorySession run;

  platform::HeadlessBackend& keys() { return run.keys(); }
  void Enter() { keys().Key(13); }
  void Backspace() { keys().Key(8); }
  void F10() { keys().Press(scan::kF10); }
  int Run() { return RunRecordbook(run.session.machine); }
  // Runs until the script is used up at a wait; returns what the user saw there.
  ScreenCells RunToEndOfScript() {
    // A wait that finds no key left throws, and that ends the run in the middle of the program.
    // The last frame is therefore the screen of that wait.
    EXPECT_THROW(Run(), platform::KeyScriptExhausted);
    return keys().LastFrame();
  }

  Bytes TrackFile() const {
    std::ifstream in(run.File("TKREC.DAT"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Bytes RecordOf(const Bytes& file, int track) const {
    // The file must reach to the end of this track's record; nothing here checks it, and a shorter
    // one would put the iterators out of range.
    const auto at = file.begin() + (track - 1) * kRecordBytes;
    return Bytes(at, at + kRecordBytes);
  }

  // The file after the run holds `record` for the track and every other byte as before.
  void ExpectOnlyTrackRewritten(const Bytes& before, int track, const Bytes& record) {
    const Bytes after = TrackFile();
    // The sizes are compared first because RecordOf relies on the length. A failure here leaves
    // this helper only, not the test that called it.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(RecordOf(after, track), record);
    // Comparing record by record lets a failure name the track that changed.
    for (int other = 1; other <= 64; ++other) {
      if (other == track) continue;
      EXPECT_EQ(RecordOf(after, other), RecordOf(before, other)) << other;
    }
  }

  void ExpectOrderlyEnd() {
    EXPECT_FALSE(ImageStoreReady());
    EXPECT_EQ(keys().KeysLeft(), 0u);
    const platform::Console& console = run.session.console;
    EXPECT_TRUE(console.CursorVisible());
    EXPECT_EQ(console.CursorStart(), 6);  // the shape found at start-up
    EXPECT_EQ(console.CursorEnd(), 7);
    // Twenty-five bare line ends are a screen with no text on any row.
    EXPECT_EQ(run.session.ScreenText(), std::string(25, '\n'));
    // Column 45 is where the heading and the distance boxes were drawn on blue, so colour left
    // behind by the form would show here.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.session.AttrAt(45, row), kNormal) << row;
  }
};

TEST_F(RecordbookSession, MissingTrackFileIsReportedAfterTheFallingTone) {
  std::filesystem::remove(run.File("TKREC.DAT"));
  keys().Type("anything");
  Enter();
  EXPECT_EQ(Run(), 1);
  // The closing note is expected to hold the resolved path, so the temporary directory is resolved
  // the same way before comparing.
  const std::string directory = std::filesystem::canonical(run.session.files.path()).string();
  EXPECT_EQ(run.session.machine.closing_note,
            "recordbook: TKREC.DAT is missing in " + directory +
                "; lay out a data directory with: mkdata " + directory);
  EXPECT_EQ(run.session.ScreenText(), testing_support::ScreenLiteral(R"(
TKREC.DAT is missing...

Hit ENTER to end program...
anything





















)"));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(run.session.AttrAt(1, row), kNormal) << row;
  // The wait took the typed word as well as the Enter, and the word is echoed on row 4 above.
  EXPECT_EQ(keys().KeysLeft(), 0u);
  EXPECT_FALSE(ImageStoreReady());
  EXPECT_FALSE(run.Showed(1, "Track code:"));

  const auto tones = keys().Tones();
  // 101 falling steps and one final entry of 0 hertz.
  ASSERT_EQ(tones.size(), 102u);
  for (int step = 0; step <= 100; ++step) {
    // One hertz lower every 3 ms: step 0 is 500 Hz at 0 ms, step 100 is 400 Hz at 300 ms.
    EXPECT_EQ(tones[step].hertz, 500 - step);
    EXPECT_EQ(tones[step].at_ms, 3 * step);
  }
  EXPECT_EQ(tones[101].hertz, 0);
}

TEST_F(RecordbookSession, StartsWithTheFormAndTheIntroduction) {
  // No keys are queued, so the run stops at its very first wait.
  const ScreenCells screen = RunToEndOfScript();  // waiting in the track code box

  struct Text {
    int column, row;
    std::string text;
    std::uint8_t attribute;
  };
  const Text form[] = {
      {45, 1, "Track code:", kObject}, {57, 1, "  ", kHighlight},
      {45, 3, "DIST", kObject},        {53, 3, "RECORD", kObject},
  };
  for (const Text& item : form) {
    SCOPED_TRACE(item.text);
    const int last = item.column + static_cast<int>(item.text.size()) - 1;
    EXPECT_EQ(CellsText(screen, item.row, item.column, last), item.text);
    for (int column = item.column; column <= last; ++column) {
      EXPECT_EQ(CellAttr(screen, column, item.row), item.attribute) << column;
    }
  }
  for (int box = 1; box <= 12; ++box) {
    // Before a track is chosen an empty distance shows as blanks, but an empty record time shows
    // as 00.00.
    EXPECT_EQ(BoxText(screen, box), box <= 6 ? "    " : "00.00") << box;
    EXPECT_EQ(CellAttr(screen, BoxColumn(box), BoxRow(box)), kObject) << box;
  }
  // The cells next to the code box and next to box 7, which ends in column 58, must keep the
  // normal colour: the painted fields do not spill over.
  EXPECT_EQ(CellAttr(screen, 56, 1), kNormal);
  EXPECT_EQ(CellAttr(screen, 59, 5), kNormal);
  EXPECT_TRUE(keys().LastFrameCursorVisible());

  const std::string introduction[15] = {
      "   This program lets you update",  " track records across the country.",
      "",                                 "   Simply use the arrow keys to ",
      " move to the distance or record",  " you want to change, enter the",
      " new data, then hit the F10 key",  " when done. You can also add",
      " new distances, up to a limit",    " of six.",
      "",                                 "   Before the program writes the",
      " data to disk, you'll be asked",   " to confirm the new figures.",
      "",
  };
  for (int row = 1; row <= 15; ++row) {
    const std::string& line = introduction[row - 1];
    // The panel is 37 columns wide, 2 to 38, and each line is compared with its padding. A line
    // here must not be longer than 37, or the unsigned subtraction would wrap.
    EXPECT_EQ(CellsText(screen, row, 2, 38), line + std::string(37 - line.size(), ' ')) << row;
    for (int column = 2; column <= 38; ++column) {
      // The word F10 on row 7 stands out in the normal colour. It is at offset 24 of its line,
      // hence column 2 + 24 = 26.
      const bool key = row == 7 && column >= 26 && column <= 28;
      ASSERT_EQ(CellAttr(screen, column, row), key ? kNormal : kIntroduction)
          << column << "," << row;
    }
    EXPECT_EQ(CellAttr(screen, 1, row), kNormal);
    EXPECT_EQ(CellAttr(screen, 39, row), kNormal);
  }
  EXPECT_EQ(CellAttr(screen, 2, 16), kNormal);
}

TEST_F(RecordbookSession, KnownCodesInEitherCaseLoadTheirTracksRecord) {
  // PL and PI share track 37; small letters become capitals in the box.
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"pl", "PL"}, {"PI", "PI"}, {"pI", "PI"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A session for each code, so that the keys and frames of one case cannot count for the next.
    DataDirectorySession fresh;
    PutRecord(fresh.File("TKREC.DAT"), kTrackPL, ThreeEntryRecord());
    fresh.keys().Type(c.typed);
    EXPECT_THROW(RunRecordbook(fresh.session.machine), platform::KeyScriptExhausted);
    const ScreenCells& screen = fresh.keys().LastFrame();  // waiting in box 1

    EXPECT_EQ(CellsText(screen, 1, 57, 58), c.shown);
    // Rows 4 and 5 hold 2000 and 9999 as stale characters in the file, yet must show as empty
    // because their length bytes are 0.
    const char* shown[12] = {" 800", "1650", " 550", "    ", "    ", "    ",
                             "36.27", "30.11", "31.00", "00.00", "00.00", "00.00"};
    for (int box = 1; box <= 12; ++box) EXPECT_EQ(BoxText(screen, box), shown[box - 1]) << box;
    EXPECT_EQ(HighlightedBox(screen), 1);
  }
}

TEST_F(RecordbookSession, UnknownCodesAreRefusedAsOftenAsTyped) {
  // Two characters fill the box, so the code is checked without an Enter.
  keys().Type("ZZ");
  keys().Type("x");  // closes the alert
  keys().Type("Q");  // one letter ended with Enter is no code either
  Enter();
  keys().Type("x");
  keys().Type("PL");
  const ScreenCells screen = RunToEndOfScript();
  EXPECT_EQ(run.TimesShown(12, "Invalid track code."), 2);
  EXPECT_TRUE(run.Showed(13, "ANY KEY to continue..."));
  EXPECT_TRUE(run.Showed(14, "*****"));
  EXPECT_EQ(HighlightedBox(screen), 1);

  // After each alert the box waits again, blank and highlighted.
  int blank_waits = 0;
  // Set while an alert is on screen and cleared at the first frame without it, so several frames
  // of one alert count as one.
  bool after_alert = false;
  for (const auto& frame : keys().Frames()) {
    if (testing_support::RowShows(frame.cells, 12, "Invalid track code.")) {
      after_alert = true;
    } else if (after_alert) {
      EXPECT_EQ(CellsText(frame.cells, 1, 57, 58), "  ");
      EXPECT_EQ(CellAttr(frame.cells, 57, 1), kHighlight);
      ++blank_waits;
      after_alert = false;
    }
  }
  EXPECT_EQ(blank_waits, 2);
}

// Each step is one key, or one filling of a box, together with the box it must lead to. The
// highlighted boxes read from the frames are then compared with that list.
TEST_F(RecordbookSession, GridMovesByItsTableAndWrapsAtBothEnds) {
  keys().Type("PL");
  struct Step {
    const char* what;
    int scan_code;  // 0: the characters below instead
    const char* typed;
    int box;  // the box edited next
  };
  const Step steps[] = {
      {"Down", scan::kDown, "", 2},
      {"Enter", 0, "\r", 3},
      {"Up", scan::kUp, "", 2},
      {"Right within the row", scan::kRight, "", 8},
      {"Left within the row", scan::kLeft, "", 2},
      {"Left from a distance", scan::kLeft, "", 12},
      {"Down from the last box", scan::kDown, "", 1},
      {"Up from the first box", scan::kUp, "", 12},
      {"Left from a record", scan::kLeft, "", 6},
      {"Down into the records", scan::kDown, "", 7},
      {"Down", scan::kDown, "", 8},
      {"Right from a record", scan::kRight, "", 1},
      {"four digits fill a distance", 0, "1650", 2},
      {"PgUp", scan::kPgUp, "", 1},
      {"Down", scan::kDown, "", 2},
      {"Home", scan::kHome, "", 1},
      {"Right", scan::kRight, "", 7},
      {"four digits fill a record", 0, "2975", 8},
      {"F1", scan::kF1, "", 1},
      {"Down", scan::kDown, "", 2},
      {"Alt+X", scan::kAltX, "", 1},
      {"Up", scan::kUp, "", 12},
  };
  // Accepting the code PL puts the user in box 1 before any step is made.
  std::vector<int> expected = {1};
  for (const Step& step : steps) {
    if (step.scan_code != 0) {
      keys().Press(step.scan_code);
    } else {
      keys().Type(step.typed);
    }
    expected.push_back(step.box);
  }
  F10();
  keys().Type("N");
  EXPECT_EQ(Run(), 0);

  std::vector<int> visited;
  for (const auto& frame : keys().Frames()) {
    const int box = HighlightedBox(frame.cells);
    // Frames without a highlighted box are skipped and repeats are merged. A step that stayed in
    // its box would leave no trace, so every step in the table has to change the box.
    if (box != 0 && (visited.empty() || visited.back() != box)) visited.push_back(box);
  }
  // Must stop here on a mismatch, since the loop below indexes both lists by the same number.
  ASSERT_EQ(visited.size(), expected.size());
  // Entry 0 is the starting box, so entry i is where step i - 1 led.
  for (std::size_t i = 1; i < expected.size(); ++i) {
    EXPECT_EQ(visited[i], expected[i]) << steps[i - 1].what;
  }
  // F10 ends the editing where it is: the next wait is the confirmation.
  EXPECT_EQ(run.TimesShown(15, "  Change them?"), 1);
  bool filled_shown = false;
  for (const auto& frame : keys().Frames()) {
    // Both values must be in one frame: the boxes keep what was typed after the user moves on, and
    // 2975 gets its point by itself.
    filled_shown |= BoxText(frame.cells, 1) == "1650" && BoxText(frame.cells, 7) == "29.75";
  }
  EXPECT_TRUE(filled_shown);
}

TEST_F(RecordbookSession, AnsweringNoLeavesTheFileByteForByteUnchanged) {
  PutRecord(run.File("TKREC.DAT"), kTrackPL, ThreeEntryRecord());
  const Bytes before = TrackFile();
  keys().Type("PL");
  keys().Type("1980");  // box 1, then box 2
  Backspace();
  Enter();
  F10();
  keys().Type("n");
  // Measured right before the run, so a difference afterwards can only come from the run.
  const std::int64_t live = platform::LiveHeapBytes();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::LiveHeapBytes(), live);  // the objects and the image store are gone
  EXPECT_EQ(TrackFile(), before);
  const std::string lines[] = {"This will change", "your track records,", "which the main program",
                               "uses for calculations.", "  Change them?"};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(run.Showed(11 + i, lines[i])) << lines[i];
  EXPECT_TRUE(run.Showed(13, "No changes..."));
  EXPECT_FALSE(run.Showed(13, "Writing..."));
  ExpectOrderlyEnd();
}

// Covers each way a row can end up: kept, dropped, re-aligned and new. The dropped second row
// leaves an empty entry in its place, and the rows below do not move up.
TEST_F(RecordbookSession, AnsweringYesRewritesTheRecordRowByRow) {
  PutRecord(run.File("TKREC.DAT"), kTrackPL, ThreeEntryRecord());
  const Bytes before = TrackFile();
  keys().Type("pi");
  Enter();      // box 1 keeps " 800"
  Backspace();  // box 2 blanked: its row is dropped
  Enter();
  // Three digits do not fill the box, so Enter is needed. The value 70 is written right-aligned in
  // four places as "  70", beside the old record 31.00.
  keys().Type("070");  // box 3: re-aligned from its value
  Enter();
  keys().Type("1980");  // box 4, filled, on to box 5
  // From box 5 Right leads to box 11 and Up from there to box 10.
  keys().Press(scan::kRight);
  keys().Press(scan::kUp);  // box 10, the record of row 4
  keys().Type("3456");
  F10();
  keys().Type("y");
  const std::int64_t live = platform::LiveHeapBytes();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::LiveHeapBytes(), live);
  // Entries 5 and 6 must come out as plain zeros, so the stale characters that entry 5 held are
  // gone too.
  ExpectOnlyTrackRewritten(before, kTrackPL,
                           Record({" 800   36.27", "", "  70   31.00", "1980   34.56", "", ""}));
  EXPECT_TRUE(run.Showed(13, "Writing..."));
  EXPECT_FALSE(run.Showed(13, "No changes..."));
  ExpectOrderlyEnd();
}

TEST_F(RecordbookSession, BlankOrZeroDistancesEverywhereWriteTheNoDistanceEntry) {
  PutRecord(run.File("TKREC.DAT"), kTrackPL, ThreeEntryRecord());
  const Bytes before = TrackFile();
  keys().Type("PL");
  for (int box = 1; box <= 5; ++box) {
    Backspace();
    Enter();
  }
  // The fifth Enter above led here, and four digits fill the box.
  keys().Type("0000");  // box 6 holds 0, which counts as no distance
  F10();
  keys().Type("Y");
  EXPECT_EQ(Run(), 0);
  // The loaded times, 36.27 among them, are dropped with their distances; the first entry alone is
  // filled, with zeros as text.
  ExpectOnlyTrackRewritten(before, kTrackPL, Record({"0000   00.00", "", "", "", "", ""}));
}

TEST_F(RecordbookSession, AShortTrackFileStopsWithItsRunTimeError) {
  // Ten records are 780 bytes, while the record of track 37 would start at byte 2808, so reading
  // it fails once the code is typed.
  std::filesystem::resize_file(run.File("TKREC.DAT"), 10 * kRecordBytes);
  // Taken after the cut, so the comparison below shows that the failed run neither wrote to the
  // file nor lengthened it.
  const Bytes before = TrackFile();
  keys().Type("PL");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 100);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Runtime error 100: disk read error (tkrec.dat)\n");
  EXPECT_EQ(TrackFile(), before);
  EXPECT_FALSE(ImageStoreReady());
  // The terminal must be given back exactly once on this way out as well.
  EXPECT_EQ(keys().restores(), 1);
}

}  // namespace
