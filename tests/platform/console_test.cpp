// The console rules every screen relies on, over the headless backend.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless_backend.h"

namespace {

using platform::Console;
using platform::HeadlessBackend;

// Each test gets a fresh backend and console. The backend must stay declared before the console,
// because members are built in that order and the console is constructed on it.
class ConsoleTest : public ::testing::Test {
 protected:
  HeadlessBackend backend;
  Console console{backend};

  std::uint8_t CharAt(int column, int row) const {
    // A cell takes two bytes, character then attribute, and columns and rows count from 1. Column
    // 15, row 6 is ((6 - 1) * 80 + 14) * 2 = 828, with its attribute at 829.
    return console.Buffer()[((row - 1) * 80 + column - 1) * 2];
  }
  std::uint8_t AttrAt(int column, int row) const {
    return console.Buffer()[((row - 1) * 80 + column - 1) * 2 + 1];
  }
  // Both ends are included, and the coordinates are those of the screen, whatever window is
  // active.
  std::string Row(int row, int from, int to) const {
    std::string text;
    for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(CharAt(c, row)));
    return text;
  }
};

TEST_F(ConsoleTest, WindowsOutOfOrderOrOffScreenAreIgnored) {
  struct Case {
    int x1, y1, x2, y2;
    bool accepted;
  };
  const Case cases[] = {
      {10, 5, 20, 8, true},  {1, 1, 80, 25, true}, {20, 5, 10, 8, false}, {10, 8, 20, 5, false},
      {0, 1, 80, 25, false}, {1, 0, 80, 25, false}, {1, 1, 81, 25, false}, {1, 1, 80, 26, false},
      {5, 5, 5, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    // A known window and a cursor away from its corner come first in each case: an accepted window
    // sends the cursor home to 1,1, while a refused one must leave both the old window and 3,2 as
    // they were.
    console.SetWindow(30, 10, 40, 12);
    console.GotoXY(3, 2);
    console.SetWindow(c.x1, c.y1, c.x2, c.y2);
    const platform::Window& w = console.ActiveWindow();
    if (c.accepted) {
      EXPECT_EQ(w.x1, c.x1);
      EXPECT_EQ(w.y2, c.y2);
      EXPECT_EQ(console.WhereX(), 1);
      EXPECT_EQ(console.WhereY(), 1);
    } else {
      EXPECT_EQ(w.x1, 30);
      EXPECT_EQ(w.y2, 12);
      EXPECT_EQ(console.WhereX(), 3);
      EXPECT_EQ(console.WhereY(), 2);
    }
  }
}

TEST_F(ConsoleTest, CursorMovesOutsideTheWindowAreIgnored) {
  console.SetWindow(10, 5, 20, 8);  // 11 x 4
  console.GotoXY(4, 3);
  // The window's valid positions are 1 to 11 across and 1 to 4 down. The first four moves break
  // one limit each, so a missing check on any side shows. A refused move is dropped entirely, not
  // clamped to the edge.
  const int moves[][2] = {{0, 1}, {1, 0}, {12, 1}, {1, 5}, {-1, -1}};
  for (const auto& m : moves) {
    console.GotoXY(m[0], m[1]);
    EXPECT_EQ(console.WhereX(), 4) << m[0] << "," << m[1];
    EXPECT_EQ(console.WhereY(), 3) << m[0] << "," << m[1];
  }
  console.GotoXY(11, 4);
  EXPECT_EQ(console.WhereX(), 11);
  EXPECT_EQ(console.WhereY(), 4);
}

TEST_F(ConsoleTest, ClearFillsOnlyTheWindowInTheCurrentColours) {
  console.SetTextAttr(0x1E);
  console.ClrScr();
  console.SetWindow(10, 5, 20, 8);
  // The cursor leaves the corner so that the 1,1 expected at the end proves ClrScr itself brought
  // it home.
  console.GotoXY(5, 3);
  console.SetTextAttr(0x4F);
  console.ClrScr();
  EXPECT_EQ(AttrAt(10, 5), 0x4F);
  EXPECT_EQ(AttrAt(20, 8), 0x4F);
  EXPECT_EQ(AttrAt(9, 5), 0x1E);
  EXPECT_EQ(AttrAt(21, 8), 0x1E);
  EXPECT_EQ(AttrAt(10, 9), 0x1E);
  EXPECT_EQ(CharAt(15, 6), ' ');
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
}

TEST_F(ConsoleTest, OrdinaryOutputWrapsAndScrollsWithinTheWindow) {
  console.SetWindow(10, 5, 14, 7);  // 5 x 3
  console.SetTextAttr(0x07);
  console.ClrScr();
  // Eight characters in five columns: "abcde" fills the first row and "fgh" wraps to the second,
  // leaving the cursor at column 4.
  console.Write("abcdefgh");
  EXPECT_EQ(Row(5, 10, 14), "abcde");
  EXPECT_EQ(Row(6, 10, 14), "fgh  ");
  // The carriage return and line feed lead to the third row, where "line" is written. The last
  // line feed scrolls the window up one row but keeps the column, so the cursor stays at 5.
  console.Write("\r\nline\n");  // a line feed on the last row scrolls
  EXPECT_EQ(Row(5, 10, 14), "fgh  ");
  EXPECT_EQ(Row(6, 10, 14), "line ");
  EXPECT_EQ(Row(7, 10, 14), "     ");
  EXPECT_EQ(console.WhereX(), 5);
  EXPECT_EQ(console.WhereY(), 3);
  console.Write("X");  // filling the last cell of the last row scrolls at once
  EXPECT_EQ(Row(5, 10, 14), "line ");
  EXPECT_EQ(Row(6, 10, 14), "    X");
  EXPECT_EQ(Row(7, 10, 14), "     ");
  EXPECT_EQ(CharAt(15, 5), ' ');  // nothing outside the window moved
  EXPECT_EQ(CharAt(10, 4), ' ');
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 3);
}

TEST_F(ConsoleTest, PutCharAttrNeverMovesTheCursorNorScrolls) {
  console.GotoXY(78, 25);
  // Five characters from column 78 leave room for three. The other two are dropped; had they
  // wrapped or scrolled, the cursor or cell 1,1 would give it away.
  console.PutCharAttr('#', 5, 0x4F);  // runs into the end of the screen and stops there
  EXPECT_EQ(Row(25, 78, 80), "###");
  EXPECT_EQ(AttrAt(80, 25), 0x4F);
  EXPECT_EQ(console.WhereX(), 78);
  EXPECT_EQ(console.WhereY(), 25);
  EXPECT_EQ(CharAt(1, 1), ' ');
}

TEST_F(ConsoleTest, CursorShapeBitFiveHidesTheCursor) {
  EXPECT_EQ(console.CursorStart(), 6);
  EXPECT_EQ(console.CursorEnd(), 7);
  EXPECT_TRUE(console.CursorVisible());
  console.SetCursorShape(6 | 32, 7);
  EXPECT_FALSE(console.CursorVisible());
}

TEST_F(ConsoleTest, KeysArriveOneKeyPerReadWithAnExtendedKeysTwoCodesTogether) {
  backend.Type("a");
  backend.Press(68);
  backend.Key(13);
  backend.Key(0);  // a backend's two codes: an extended key whose scan code is 0 is still one
  backend.Key(0);
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadKey(), platform::Key::Ordinary('a'));
  EXPECT_EQ(console.ReadKey(), platform::Key::Extended(68));
  EXPECT_EQ(console.ReadKey(), platform::Key::Ordinary(13));
  EXPECT_EQ(console.ReadKey(), platform::Key::Extended(0));
  EXPECT_FALSE(console.KeyPressed());
  EXPECT_THROW(console.ReadKey(), platform::KeyScriptExhausted);
}

// A paste is one key holding its text, zero bytes and line breaks and all; no part of it is an
// ordinary key, and a line read passes over it.
TEST_F(ConsoleTest, APasteIsReadWholeAsOneKey) {
  // The length is given because the text holds a zero byte; built from the literal alone, the
  // string would end after the carriage return.
  const std::string text("a\r\0b", 4);
  backend.Paste(text);
  backend.Type("x");
  const platform::Key paste = console.ReadKey();
  EXPECT_TRUE(paste.IsPaste());
  EXPECT_EQ(paste.pasted, text);
  EXPECT_FALSE(paste.Is('a') || paste.Is(13) || paste.Is(platform::kPasteCode));
  EXPECT_EQ(console.ReadKey(), platform::Key::Ordinary('x'));

  // The carriage return inside the paste must not end the line either: ReadLine drops the paste
  // whole and returns only what is typed after it.
  backend.Paste("typed\r");
  backend.Type("ok\r");
  EXPECT_EQ(console.ReadLine(), "ok");
}

TEST_F(ConsoleTest, TheStartUpShapeIsAnUnderlineAndAFullCellABlock) {
  struct Case {
    std::uint8_t start, end;
    platform::CursorShape shape;
  };
  const Case cases[] = {
      {6, 7, platform::CursorShape::kUnderline},  {4, 7, platform::CursorShape::kUnderline},
      {7, 7, platform::CursorShape::kUnderline},  {0, 7, platform::CursorShape::kBlock},
      {3, 7, platform::CursorShape::kBlock},      {6, 2, platform::CursorShape::kBlock},
      {6 | 0x20, 7, platform::CursorShape::kUnderline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.start) << "-" << int(c.end));
    console.SetCursorShape(c.start, c.end);
    EXPECT_EQ(console.Shape(), c.shape);
  }
}

TEST_F(ConsoleTest, ReadLineEchoesTypedCharactersAndBackspaceRemovesTheLast) {
  console.ClrScr();
  // Key 8 takes the X back, the arrow adds nothing, and "c" completes "abc". The carriage return
  // ends the line and moves the cursor to the start of the next row.
  backend.Type("abX");
  backend.Key(8);
  backend.Press(72);  // an arrow has no place in a line
  backend.Type("c\r");
  EXPECT_EQ(console.ReadLine(), "abc");
  EXPECT_EQ(Row(1, 1, 5), "abc  ");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 2);
}

TEST_F(ConsoleTest, EveryWaitPresentsTheScreenFirst) {
  backend.Type("x");
  const int before = backend.presents();
  // Delay, KeyPressed and ReadKey present once each, even though a key is already waiting, hence
  // three more presents. Only the delay moves the backend's clock, from 0 to 10.
  console.Delay(10);
  console.KeyPressed();
  console.ReadKey();
  EXPECT_EQ(backend.presents(), before + 3);
  EXPECT_EQ(backend.Now(), 10);
}

}  // namespace
