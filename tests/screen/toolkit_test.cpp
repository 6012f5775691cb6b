// Coloured placement, the image store, the beep and the printer status.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/beep_printer.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"

namespace {

using testing_support::HeadlessSession;

class ToolkitTest : public ::testing::Test {
 protected:
  // Declared before toolkit because members are built in order and destroyed in reverse: the
  // session is there before the toolkit starts and outlives it.
  HeadlessSession session;
  // Without the store at start-up, the image store test can begin from ImageStoreReady() being
  // false.
  testing_support::StartedToolkit toolkit{{.image_store = false}};
};

TEST_F(ToolkitTest, WriteAttrAtTheRightEdgeWritesEveryCharacterIntoTheEdgeCell) {
  // At column 80 the cursor has nowhere to advance, so x, y and z land in one cell and the last
  // one stays; nothing wraps to row 2.
  WriteAttrAt(80, 1, "xyz", 15, 4);
  EXPECT_EQ(session.CharAt(80, 1), 'z');
  EXPECT_EQ(session.AttrAt(80, 1), 15 + 16 * 4);
  EXPECT_EQ(session.CharAt(79, 1), ' ');
  EXPECT_EQ(session.CharAt(1, 2), ' ');
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(ToolkitTest, WriteAttrAtOutsideTheWindowWritesAtTheCursor) {
  Window(10, 5, 30, 10);
  GotoXY(3, 2);
  // Column 40 is outside a window 21 columns wide, so the move is dropped and the cursor stays at
  // (3, 2). On the screen that is column 10 + 3 - 1 = 12, row 5 + 2 - 1 = 6.
  WriteAttrAt(40, 2, "ab", 0, 7);
  EXPECT_EQ(session.Row(6, 12, 13), "ab");
  EXPECT_EQ(session.AttrAt(12, 6), 0 + 16 * 7);
}

TEST_F(ToolkitTest, WriteAttrFillsTheBottomRightCellWithoutScrolling) {
  WriteAttrAt(1, 1, "top", 7, 0);
  // The text ends in column 80 of row 25, where ordinary output would scroll the screen; "top"
  // still being on row 1 shows that it did not.
  WriteAttrAt(78, 25, "end", 14, 1);
  EXPECT_EQ(session.Row(25, 78, 80), "end");
  EXPECT_EQ(session.Row(1, 1, 3), "top");
}

TEST_F(ToolkitTest, AnEmptyStringWritesNothingAndLeavesTheCursorAtTheMove) {
  WriteAttrAt(5, 6, "", 7, 0);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 6);
}

TEST_F(ToolkitTest, SetColorsKeepsBlinkAndTheLowBitsOfTheBackground) {
  // Foreground 20 is blink (16) plus colour 4, and blink moves to bit 7. Background 9 is 8 + 1 and
  // only its low three bits survive, giving 0x94.
  SetColors(16 + 4, 9);
  EXPECT_EQ(session.console.TextAttr(), 0x80 | 4 | (1 << 4));
  NormalColors();
  EXPECT_EQ(session.console.TextAttr(), 0x07);
}

TEST_F(ToolkitTest, CursorShapeIsRecordedAtStartUpAndHidingSetsBitFive) {
  EXPECT_EQ(SavedCursorStart, 6);
  EXPECT_EQ(SavedCursorEnd, 7);
  HideCursor();
  EXPECT_EQ(session.console.CursorStart(), 6 | 32);
  EXPECT_FALSE(session.console.CursorVisible());
  ShowCursor();
  EXPECT_TRUE(session.console.CursorVisible());
}

TEST_F(ToolkitTest, TheImageStoreIsCreatedOnceAndCopiesWholeScreens) {
  EXPECT_FALSE(ImageStoreReady());
  WriteAttrAt(1, 1, "before", 7, 0);
  SaveScreen(3);  // creates the store first
  ASSERT_TRUE(ImageStoreReady());
  std::uint8_t* slots = ImageSlot(1);
  InitImageStore();  // a second start allocates nothing new
  EXPECT_EQ(ImageSlot(1), slots);
  // As long as "before", so it covers every one of its cells and only a real restore can bring the
  // old text back.
  WriteAttrAt(1, 1, "after!", 7, 0);
  RestoreScreen(3);
  EXPECT_EQ(session.Row(1, 1, 6), "before");
  EXPECT_EQ(std::memcmp(ImageSlot(3), session.console.Buffer(), kImageBytes), 0);
  FreeImageStore();
  EXPECT_FALSE(ImageStoreReady());
}

TEST_F(ToolkitTest, BeepIsEightHundredHertzForFifteenMilliseconds) {
  Beep();
  const auto tones = session.backend.Tones();
  // The second entry, at 0 hertz, is the silence that ends the beep, so the gap between the two is
  // its length.
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hertz, 800);
  EXPECT_EQ(tones[1].hertz, 0);
  EXPECT_EQ(tones[1].at_ms - tones[0].at_ms, 15);
}

TEST_F(ToolkitTest, PrinterIsReadyOnlyWhenNotBusySelectedAndWithoutError) {
  struct Case {
    std::uint8_t status;
    bool ready;
    bool paper_out;
  };
  // Bits used here: 0x80 not busy, 0x20 out of paper, 0x10 selected, 0x08 I/O error. So 0xB0 is
  // 0x80 + 0x20 + 0x10.
  const Case cases[] = {
      {0x90, true, false},  // not busy, selected
      {0xB0, true, true},   // paper out does not make it unready by itself
      {0x10, false, false}, // busy
      {0x80, false, false}, // deselected
      {0x98, false, false}, // I/O error
      {0x30, false, true},  // busy with paper out
  };
  for (const Case& c : cases) {
    session.backend.printer_status = c.status;
    EXPECT_EQ(PrinterReady(), c.ready) << int(c.status);
    EXPECT_EQ(PaperOut(), c.paper_out) << int(c.status);
  }
}

}  // namespace
