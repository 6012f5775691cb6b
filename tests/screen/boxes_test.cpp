// The alert, notice, confirmation and help boxes: geometry, frames, waits, beeps and restore.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/boxes.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"

namespace {

using testing_support::HeadlessSession;

// Drives the box functions through a headless session: a test queues its keys first, calls the
// box, which returns only after it has closed, and then checks what is left. SetUp paints a
// pattern and keeps a copy of the console buffer, so ScreenRestored can tell whether a box put
// back the characters and attributes it covered. What a box looked like is read from the last
// frame presented, through ScreenWhileOpen, RowOf and AttrOf. Keys left, beeps and the session's
// clock show how it waited.
class BoxesTest : public ::testing::Test {
 protected:
  HeadlessSession session;
  // Declared after the session, so it is built after it and destroyed before it.
  testing_support::StartedToolkit toolkit;
  std::vector<std::uint8_t> before;

  void SetUp() override {
    session.PaintPattern();
    Keep();
  }
  void Keep() { before.assign(session.console.Buffer(), session.console.Buffer() + kImageBytes); }
  bool ScreenRestored() const {
    return std::memcmp(before.data(), session.console.Buffer(), kImageBytes) == 0;
  }
  int Beeps() const { return session.Beeps(); }
};

// The screen as the box showed it while it waited: the last frame presented.
template <typename Open>
std::vector<std::uint8_t> ScreenWhileOpen(HeadlessSession& session, Open open) {
  // Queued before the call, since the box reads its key before open() returns. A space ends an
  // alert or help but does not answer a confirmation.
  session.backend.Type(" ");
  open();
  // The console buffer is already restored here, but the last frame presented still holds the box.
  const auto& frame = session.backend.LastFrame();
  return std::vector<std::uint8_t>(frame.begin(), frame.end());
}

// Rows and columns count from 1 and `to` is included. A cell is two bytes, the character and then
// its attribute, in rows of 80.
std::string RowOf(const std::vector<std::uint8_t>& screen, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(screen[((row - 1) * 80 + c - 1) * 2]));
  return text;
}
// Takes the column before the row, the opposite of RowOf.
std::uint8_t AttrOf(const std::vector<std::uint8_t>& screen, int column, int row) {
  return screen[((row - 1) * 80 + column - 1) * 2 + 1];
}

TEST_F(BoxesTest, AlertLinesAreCentredAndAThirtyCharacterLineStartsAtColumnOne) {
  struct Case {
    int length;
    int column;  // within the box
  };
  // The box is 31 wide, so 26 characters start at (31 - 26) div 2 = 2. For 30 and 31 that gives 0,
  // which is raised to 1.
  const Case cases[] = {{26, 2}, {29, 1}, {30, 1}, {31, 1}, {1, 15}, {12, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string line(static_cast<std::size_t>(c.length), 'x');
    const auto shown = ScreenWhileOpen(session, [&] { AlertBox("", line, ""); });
    // A line of 31 shows its first 30 characters.
    const int visible = c.length > 30 ? 30 : c.length;
    const int first = 25 + c.column - 1;  // screen column
    EXPECT_EQ(RowOf(shown, 13, first, first + visible - 1), std::string(visible, 'x'));
    EXPECT_NE(RowOf(shown, 13, first - 1, first - 1), "x");
    EXPECT_EQ(AttrOf(shown, first, 13), 0 + 16 * 4);
    EXPECT_TRUE(ScreenRestored());
  }
}

TEST_F(BoxesTest, NoticeCentresItsLineOnRowThree) {
  session.backend.Type("k");
  NoticeBox("Data already saved...");
  EXPECT_TRUE(ScreenRestored());
  // The key typed before or during the notice is still there for the next reader.
  EXPECT_EQ(session.backend.KeysLeft(), 1u);
  // The notice waits by the clock, not for a key.
  EXPECT_EQ(session.backend.Now(), 1500);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(BoxesTest, NoticeDrawsItsLineWhileItWaits) {
  NoticeBox("Data already saved...");  // 21 characters: column (31 - 21) div 2 = 5 of the box
  const auto& shown = session.backend.LastFrame();
  std::string row;
  // Box column 5 is screen column 25 + 5 - 1 = 29, and 21 characters end at 49.
  for (int c = 29; c <= 49; ++c) row.push_back(static_cast<char>(shown[((13 - 1) * 80 + c - 1) * 2]));
  EXPECT_EQ(row, "Data already saved...");
  EXPECT_FALSE(session.backend.LastFrameCursorVisible());
}

TEST_F(BoxesTest, FramesAreWhiteOnRedWithTheBoxFilledRed) {
  const auto alert = ScreenWhileOpen(session, [&] { AlertBox("", "b", ""); });
  EXPECT_EQ(alert[((11 - 1) * 80 + 25 - 1) * 2], 201);
  EXPECT_EQ(alert[((11 - 1) * 80 + 26 - 1) * 2], 205);
  EXPECT_EQ(alert[((11 - 1) * 80 + 55 - 1) * 2], 187);
  EXPECT_EQ(alert[((15 - 1) * 80 + 25 - 1) * 2], 200);
  EXPECT_EQ(alert[((15 - 1) * 80 + 54 - 1) * 2], 205);
  EXPECT_EQ(alert[((15 - 1) * 80 + 55 - 1) * 2], 188);
  EXPECT_EQ(AttrOf(alert, 25, 11), 15 + 16 * 4);
  EXPECT_EQ(RowOf(alert, 12, 25, 55), std::string(31, ' '));  // alert rows have no sides
  EXPECT_EQ(AttrOf(alert, 40, 14), 15 + 16 * 4);
  // The cell just left of the box still holds the pattern.
  EXPECT_EQ(alert[((12 - 1) * 80 + 24 - 1) * 2], before[((12 - 1) * 80 + 24 - 1) * 2]);

  const auto help = ScreenWhileOpen(session, [&] {
    HelpBox("one", "", "", "", "", "", "", "entering past performance data.");
  });
  EXPECT_EQ(help[((3 - 1) * 80 + 5 - 1) * 2], 201);
  EXPECT_EQ(help[((3 - 1) * 80 + 40 - 1) * 2], 187);
  EXPECT_EQ(help[((15 - 1) * 80 + 5 - 1) * 2], 200);
  for (int row = 4; row <= 14; ++row) {
    EXPECT_EQ(help[((row - 1) * 80 + 5 - 1) * 2], 186) << row;
    EXPECT_EQ(help[((row - 1) * 80 + 40 - 1) * 2], 186) << row;
  }
  EXPECT_EQ(RowOf(help, 3, 20, 25), " HELP ");
  EXPECT_EQ(RowOf(help, 5, 7, 9), "one");
  // The eighth line has 31 characters and is cut to 30, so its full stop gives way to a blank.
  EXPECT_EQ(RowOf(help, 12, 7, 37), "entering past performance data" + std::string(" "));
  EXPECT_EQ(RowOf(help, 15, 12, 32), " ANY KEY to continue ");
  EXPECT_EQ(AttrOf(help, 12, 15), 0 + 16 * 4);
}

TEST_F(BoxesTest, ConfirmationCentresFiveLinesAndItsPrompt) {
  const std::string thirty(30, 'c');
  // Queued ahead of ScreenWhileOpen's space, so this key closes the box.
  session.backend.Type("n");
  const auto shown = ScreenWhileOpen(session, [&] { ConfirmBox("", thirty, "", "", "Save it?"); });
  EXPECT_EQ(RowOf(shown, 12, 24, 53), thirty);  // (51 - 30) div 2 = column 10 of the box
  // The fifth line, 8 characters: (51 - 8) div 2 = 21, which is screen column 15 + 21 - 1 = 35.
  EXPECT_EQ(RowOf(shown, 15, 35, 42), "Save it?");
  EXPECT_EQ(RowOf(shown, 17, 34, 44), "Confirm Y/N");  // column 20 of the box
  EXPECT_EQ(shown[((10 - 1) * 80 + 15 - 1) * 2], 201);
  EXPECT_EQ(shown[((18 - 1) * 80 + 65 - 1) * 2], 188);
}

TEST_F(BoxesTest, ConfirmationWaitsForYOrNIgnoringEveryOtherKey) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // negative: an extended key's scan code
    bool answer;
  };
  // Every case ends with a key that answers, since the box keeps waiting until it gets one.
  const Case cases[] = {
      {"Y", {'Y'}, true},
      {"y", {'y'}, true},
      {"N", {'N'}, false},
      {"n", {'n'}, false},
      {"Enter, Esc, digit then y", {13, 27, '7', 'y'}, true},
      {"F10 then n", {-68, 'n'}, false},
      {"scan code of Y after a 0 is not an answer", {-21, 'n'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int key : c.keys) key < 0 ? session.backend.Press(-key) : session.backend.Key(key);
    const int beeps = Beeps();
    EXPECT_EQ(ConfirmBox("Save?", "", "", "", ""), c.answer);
    // The ignored keys are consumed too, not left for the next reader.
    EXPECT_EQ(session.backend.KeysLeft(), 0u);
    // One beep for the box, however many keys it ignored.
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_TRUE(ScreenRestored());
  }
}

TEST_F(BoxesTest, AlertAndHelpConsumeExactlyOneKeyAndRestoreByteForByte) {
  session.backend.Press(68);
  session.backend.Type("z");
  AlertBox("one", "two", "three");
  EXPECT_EQ(session.backend.KeysLeft(), 1u);  // F10's two codes were one key
  EXPECT_TRUE(ScreenRestored());
  EXPECT_EQ(Beeps(), 1);

  HelpBox("1", "2", "3", "4", "5", "6", "7", "8");
  EXPECT_EQ(session.backend.KeysLeft(), 0u);
  EXPECT_TRUE(ScreenRestored());
  EXPECT_EQ(Beeps(), 1);  // help is silent
}

TEST_F(BoxesTest, BoxesLeaveTheirWindowColoursAndAHiddenCursor) {
  session.backend.Type("x");
  AlertBox("a", "", "");
  // Only the picture is put back: the window, colours and cursor stay as the box set them, so
  // later drawing must set its own.
  const platform::Window& w = session.console.ActiveWindow();
  EXPECT_EQ(w.x1, 25);
  EXPECT_EQ(w.y1, 11);
  EXPECT_EQ(w.x2, 55);
  EXPECT_EQ(w.y2, 15);
  EXPECT_EQ(session.console.TextAttr(), 15 + 16 * 4);
  EXPECT_FALSE(session.console.CursorVisible());
}

TEST_F(BoxesTest, WithoutAnImageStoreNothingIsDrawnOrWaitedFor) {
  FreeImageStore();
  // Takes the copy again after the store is freed, so the comparison covers the boxes alone.
  Keep();
  AlertBox("a", "b", "c");
  NoticeBox("n");
  HelpBox("1", "", "", "", "", "", "", "");
  // With no box to ask in, the answer is no.
  EXPECT_FALSE(ConfirmBox("q", "", "", "", ""));
  EXPECT_TRUE(ScreenRestored());
  // Zero shows that the notice skipped its timed wait as well.
  EXPECT_EQ(session.backend.Now(), 0);
  EXPECT_EQ(Beeps(), 0);
}

}  // namespace
