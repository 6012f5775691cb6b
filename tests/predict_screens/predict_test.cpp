// Predict on the headless console: the two result screens whole, the waits for Enter,
// and the printer offer with the printout's bytes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "fields/objects.h"
#include "handicap/printout.h"
#include "platform/heap_usage.h"
#include "predict_screens/predict.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "support/frames.h"
#include "support/handicapper_session.h"
#include "support/started_toolkit.h"
#include "support/race_fixture.h"

namespace {

using testing_support::CellAttr;
using testing_support::ScreenCells;
using testing_support::ScreenLiteral;
using testing_support::ScreenText;

constexpr int kEnter = 13;
// The text colour sits in the low four bits and the background above it: 7 + 16 * 1 is 0x17, and
// swapping the two for the caption gives 1 + 16 * 7, or 0x71.
constexpr std::uint8_t kGreyOnBlue = 7 + 16 * 1;
constexpr std::uint8_t kBlueOnGrey = 1 + 16 * 7;

// Only Printout() uses this text. The leading and trailing blanks count there, because the printed
// bytes are compared whole.
const std::string kHeader =
    " Date: 03/15/93  Time: E  Race #: 12  Track: AP  Dist: 1650  Grade: A  ";

// A test that runs Predict queues its keys beforehand, because the waits inside the call are
// answered from that script. Afterwards it checks what the backend kept: frames, tones, printed
// bytes and unread keys.
class PredictTest : public handicap_testing::RaceTest {
 protected:
  // Member order matters here: backend is a reference into data, so data must be built first, and
  // it is destroyed last of these.
  testing_support::DataDirectorySession data;
  platform::HeadlessBackend& backend = data.session.backend;
  testing_support::StartedToolkit toolkit{{.clear_screen = false}};
  race::RunFlags flags;

  void SetUp() override {
    // The status line is a global, so TearDown resets it; otherwise one test's object would live
    // on into the next.
    TheStatusLine = std::make_unique<StatusLine>();
    // The race header as the user typed it: DATE, TM, RACE #, TRACK, DIST, RECORD, GRADE,
    // # DOGS.
    race.Header = {"03/15/93", "E", "12", "AP", "1650", "30.50", "A", " 2"};
    // Post 2 leads on wins, post 1 on places and shows: 700 against 690.
    handicap_testing::LayOutRace(race, 2);
    // The names come after LayOutRace, which writes DOG1, DOG2 and so on over whatever is there.
    // This one has 17 letters, so the printout puts 3 blanks after it where SPEED gets 15; both
    // make 20.
    race.Dogs[1].Name = "ABCDEFGHIJKLMNOPQ";
    // The counts are starts, wins, places and shows. Over ten starts, 1, 4 and 3 become the 10.00,
    // 40.00 and 30.00 of the first screen.
    handicap_testing::SetCounts(race, 1, "10", " 1", " 4", " 3");
    race.Dogs[2].Name = "SPEED";
    handicap_testing::SetCounts(race, 2, "10", " 5", " 2", " 1");
  }
  void TearDown() override { TheStatusLine.reset(); }

  // The first recorded frame that shows `text` on `row`, or null.
  const ScreenCells* FrameShowing(int row, const std::string& text) const {
    // The search covers the recorded frames from the first on, so a box counts even if a later
    // frame no longer shows it. Callers only compare the result with null.
    for (const auto& frame : backend.Frames()) {
      if (testing_support::RowShows(frame.cells, row, text)) return &frame.cells;
    }
    return nullptr;
  }

  static std::string Printout() {
    // The dogs stand in score order, not post order. An empty line is one blank, so with its line
    // end it takes three bytes.
    std::string lines[] = {
        kHeader, " ", " ", " ", " Post      Dog           Score", " ", " ",
        " 2   SPEED" + std::string(15, ' ') + " 700.00",
        " 1   ABCDEFGHIJKLMNOPQ" + std::string(3, ' ') + " 690.00",
        " ", " ", " ",
        "Quiniela Key: No Bet", "Perfecta Key: No Bet", "Quiniela Box: 2 - 1",
        "Perfecta Box: 2 - 1", "Trifecta Box: No Bet", " ", " ",
    };
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
  }
};

// Every cell of rows 1..24 is light grey on blue except the caption on row 21.
::testing::AssertionResult WindowColours(const ScreenCells& cells, std::string_view caption) {
  // Row 25 is left out because the continue line there has colours of its own.
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The blanks at both ends of the caption belong to it: " ADJUSTED FINAL SCORES " is 23
      // characters and covers columns 50 to 72.
      const bool in_caption =
          row == 21 && column >= 50 && column < 50 + static_cast<int>(caption.size());
      const std::uint8_t expected = in_caption ? kBlueOnGrey : kGreyOnBlue;
      if (CellAttr(cells, column, row) != expected) {
        return ::testing::AssertionFailure()
               << "cell (" << column << ", " << row << ") is " << int(CellAttr(cells, column, row));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(PredictTest, TwoScreensEachHeldUntilEnterThenNoOfferWithThePrinterOff) {
  backend.printer_status = 0x00;
  // Plain keys and extended keys (one with the scan code 13) are read and ignored.
  backend.Type("x");
  backend.Press(59);
  // This is the extended key with code 13, not Enter. If it ended the first wait, the real Enter
  // below would end the second, and the "y" and the last Enter would stay unread, which the
  // KeysLeft check would show.
  backend.Press(kEnter);
  backend.Key(kEnter);
  backend.Type("y");
  backend.Key(kEnter);

  Predict(race, Tracks(), flags);
  EXPECT_EQ(backend.KeysLeft(), 0u);
  // This has to be an ASSERT, since the code below indexes frames 0 and 1.
  ASSERT_EQ(backend.Frames().size(), 2u);  // nothing else was shown, no box
  EXPECT_TRUE(backend.Tones().empty());
  EXPECT_EQ(backend.Printed(), "");

  // No rated rows: 99.99 after one blank, 0.00 after two.
  const ScreenCells& figures = backend.Frames()[0].cells;
  EXPECT_EQ(ScreenText(figures), ScreenLiteral(R"(
 Post      Dog              Avg    Best   Class  LenGn  Win %  Plc %  Shw %

 1   ABCDEFGHIJKLMNOPQ      99.99  99.99   0.00   0.00  10.00  40.00  30.00
 2   SPEED                  99.99  99.99   0.00   0.00  50.00  20.00  10.00
















                                                  ADJUSTED CATEGORY FIGURES



                             Hit ENTER to continue...
)"));
  EXPECT_TRUE(WindowColours(figures, " ADJUSTED CATEGORY FIGURES "));

  const ScreenCells& scores = backend.Frames()[1].cells;
  EXPECT_EQ(ScreenText(scores), ScreenLiteral(R"(

 Date: 03/15/93  Time: E  Race #: 12  Track: AP  Dist: 1650  Grade: A


 Post     Dog              Score

 2   SPEED                  700.00
 1   ABCDEFGHIJKLMNOPQ      690.00









 Quiniela Key: No Bet
 Perfecta Key: No Bet
 Quiniela Box: 2 - 1
 Perfecta Box: 2 - 1                              ADJUSTED FINAL SCORES
 Trifecta Box: No Bet


                             Hit ENTER to continue...
)"));
  EXPECT_TRUE(WindowColours(scores, " ADJUSTED FINAL SCORES "));

  // The continue line stays on row 25 through both screens; the cursor stays hidden.
  for (const auto& frame : backend.Frames()) {
    // Column 34 is the E of ENTER, brighter than the H of "Hit" in column 30; both have the same
    // background.
    EXPECT_EQ(CellAttr(frame.cells, 34, 25), 15 + 16 * 2);
    EXPECT_EQ(CellAttr(frame.cells, 30, 25), 0 + 16 * 2);
  }
  EXPECT_FALSE(backend.LastFrameCursorVisible());
}

TEST_F(PredictTest, NineDogsFillRowsThreeToElevenAndLongNumbersTakeMoreRoom) {
  // Laying the race out again replaces the two named dogs from SetUp with DOG1 to DOG9.
  handicap_testing::LayOutRace(race, 9);
  handicap::DogFigureTable figures;
  for (int slot = 1; slot <= 9; ++slot) {
    figures[slot].AvgTime = 30 + slot / 100.0;
    figures[slot].BestTime = 29.5;
  }
  figures[2].PositionGain = -1.5;
  // 9900.00 is one character wider than the usual room and takes the blank after it. The columns
  // to its right must not move: 96.88 still ends where the 0.00 above it ends.
  figures[9].WinPct = 9900;
  figures[9].PlacePct = 96.875;

  ShowCategoryFigures(race, figures);
  EXPECT_EQ(data.session.ScreenText(), ScreenLiteral(R"(
 Post      Dog              Avg    Best   Class  LenGn  Win %  Plc %  Shw %

 1   DOG1                   30.01  29.50   0.00   0.00   0.00   0.00   0.00
 2   DOG2                   30.02  29.50   0.00  -1.50   0.00   0.00   0.00
 3   DOG3                   30.03  29.50   0.00   0.00   0.00   0.00   0.00
 4   DOG4                   30.04  29.50   0.00   0.00   0.00   0.00   0.00
 5   DOG5                   30.05  29.50   0.00   0.00   0.00   0.00   0.00
 6   DOG6                   30.06  29.50   0.00   0.00   0.00   0.00   0.00
 7   DOG7                   30.07  29.50   0.00   0.00   0.00   0.00   0.00
 8   DOG8                   30.08  29.50   0.00   0.00   0.00   0.00   0.00
 9   DOG9                   30.09  29.50   0.00   0.00 9900.00 96.88   0.00









                                                  ADJUSTED CATEGORY FIGURES



                             Hit ENTER to continue...
)"));
  EXPECT_FALSE(data.session.console.CursorVisible());
}

TEST_F(PredictTest, PrintsThePicksWithCrLfLineEnds) {
  // One Enter for each result screen; the letter after them answers the printer offer.
  backend.Key(kEnter);
  backend.Key(kEnter);
  backend.Type("y");

  Predict(race, Tracks(), flags);
  EXPECT_EQ(backend.KeysLeft(), 0u);
  ASSERT_NE(FrameShowing(11, "Printer: Online"), nullptr);
  EXPECT_NE(FrameShowing(12, "Has Paper: True"), nullptr);
  EXPECT_NE(FrameShowing(15, "Print Picks?"), nullptr);
  EXPECT_NE(FrameShowing(13, "Printing..."), nullptr);
  EXPECT_EQ(backend.Printed(), Printout());
}

TEST_F(PredictTest, AnsweringNoPrintsNothing) {
  backend.Key(kEnter);
  backend.Key(kEnter);
  backend.Type("n");

  Predict(race, Tracks(), flags);
  EXPECT_EQ(backend.KeysLeft(), 0u);
  EXPECT_NE(FrameShowing(15, "Print Picks?"), nullptr);
  EXPECT_EQ(FrameShowing(13, "Printing..."), nullptr);
  EXPECT_EQ(backend.Printed(), "");
}

TEST_F(PredictTest, NoOfferUnlessThePrinterIsReadyAndHasPaper) {
  const struct {
    const char* what;
    std::uint8_t status;
  } cases[] = {
      {"off line", 0x80}, {"out of paper", 0xB0}, {"busy", 0x10}, {"in error", 0x98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    backend.printer_status = c.status;
    backend.Key(kEnter);
    backend.Key(kEnter);
    // Frames pile up over the four runs in this one fixture, so each run is measured from the
    // count before it.
    const std::size_t frames_before = backend.Frames().size();

    Predict(race, Tracks(), flags);  // a box would wait for a key the script does not have
    EXPECT_EQ(backend.Frames().size(), frames_before + 2);
    EXPECT_TRUE(backend.Tones().empty());
    EXPECT_EQ(backend.Printed(), "");
  }
}

TEST_F(PredictTest, AFailingPrinterStopsThePrintoutWithOneAlert) {
  // The printer's status is left alone, so the offer still appears and the failure only shows once
  // printing starts.
  backend.printer_fails = true;
  backend.Key(kEnter);
  backend.Key(kEnter);
  backend.Type("y");
  backend.Type(" ");  // for the alert; a second alert would find no key

  Predict(race, Tracks(), flags);
  EXPECT_EQ(backend.KeysLeft(), 0u);
  EXPECT_NE(FrameShowing(12, "Printer error."), nullptr);
  EXPECT_NE(FrameShowing(13, "Printout stopped."), nullptr);
  EXPECT_NE(FrameShowing(14, "ANY KEY to continue..."), nullptr);
  EXPECT_EQ(backend.Printed(), "");
}

TEST_F(PredictTest, KeepsNoHeapMemoryAfterItReturns) {
  handicap_testing::StoreTrackRecord(1, "1650", "31.00");
  race.Dogs[1].PP[0] = handicap_testing::MakeRow({});
  race.Dogs[2].PP[3] = handicap_testing::MakeRow({.track = "XX"});
  backend.Key(kEnter);
  backend.Key(kEnter);
  backend.Type("y");

  // Read after the rows and keys are stored, so that what the setup holds is in both numbers.
  const std::int64_t before = platform::LiveHeapBytes();
  Predict(race, Tracks(), flags);
  EXPECT_EQ(platform::LiveHeapBytes(), before);
  // Both rows were rated, the one with track "XX" and the one in the fourth place included, so the
  // heap check covers that work too.
  EXPECT_EQ(flags.PPLinesEvaluated, 2);
}

}  // namespace
