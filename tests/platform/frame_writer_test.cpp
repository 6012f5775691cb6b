#include "platform/frame_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "base/cp437.h"
#include "support/terminal_model.h"

namespace {

using platform::FrameWriter;
using platform::kScreenBytes;
using platform::kScreenColumns;
using platform::kScreenRows;

struct Screen {
  std::array<std::uint8_t, kScreenBytes> cells{};
  int cursor_column = 1, cursor_row = 1;
  bool cursor_visible = true;

  Screen() {
    for (int i = 0; i < kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  void Set(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const int offset = ((row - 1) * kScreenColumns + (column - 1)) * 2;
    cells[offset] = character;
    cells[offset + 1] = attribute;
  }
  platform::Frame frame() const {
    return platform::Frame{cells.data(), cursor_column, cursor_row, cursor_visible};
  }
};

std::string Render(FrameWriter& writer, const Screen& screen) {
  std::string out;
  writer.Render(screen.frame(), out);
  return out;
}

// Every cell, the cursor and nothing the terminal could not understand.
void ExpectShows(const terminal_model::Terminal& terminal, const Screen& screen) {
  ASSERT_TRUE(terminal.unknown().empty()) << terminal.unknown().front();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const int offset = ((row - 1) * kScreenColumns + (column - 1)) * 2;
      const auto character = screen.cells[offset];
      ASSERT_EQ(terminal.Glyph(column, row), Cp437ToUnicode(character))
          << "column " << column << " row " << row << " byte " << int{character};
      ASSERT_EQ(terminal.Attribute(column, row), screen.cells[offset + 1])
          << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(terminal.cursor_visible(), screen.cursor_visible);
  if (screen.cursor_visible) {
    EXPECT_EQ(terminal.cursor_column(), screen.cursor_column);
    EXPECT_EQ(terminal.cursor_row(), screen.cursor_row);
  }
}

// Every byte value as a character and a wide spread of attributes.
Screen Busy() {
  Screen screen;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    screen.cells[i * 2] = static_cast<std::uint8_t>(i * 7);
    screen.cells[i * 2 + 1] = static_cast<std::uint8_t>(i / 3);
  }
  screen.cursor_column = 12;
  screen.cursor_row = 7;
  return screen;
}

TEST(FrameWriter, FirstFramePaintsEverything) {
  for (bool linux_console : {false, true}) {
    SCOPED_TRACE(linux_console ? "Linux console" : "xterm");
    FrameWriter writer(linux_console);
    terminal_model::Terminal terminal;
    terminal.Feed("stale text left by someone else");
    const Screen screen = Busy();
    terminal.Feed(Render(writer, screen));
    ExpectShows(terminal, screen);
  }
}

TEST(FrameWriter, UnchangedFrameWritesNothing) {
  FrameWriter writer;
  Screen screen = Busy();
  Render(writer, screen);
  EXPECT_EQ(Render(writer, screen), "");
  screen.cursor_visible = false;
  Render(writer, screen);
  EXPECT_EQ(Render(writer, screen), "");
}

TEST(FrameWriter, OneChangedCellIsASmallUpdate) {
  struct Case {
    int column, row;
    std::uint8_t character, attribute;
    bool cursor_visible;
  };
  const Case cases[] = {
      {1, 1, 'A', 0x07, true},     {80, 25, 0xDB, 0xCF, true}, {80, 1, 0xC9, 0x4F, false},
      {40, 12, 0x01, 0x8E, true},  {1, 25, 0xFF, 0x70, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " row " + std::to_string(c.row));
    FrameWriter writer;
    terminal_model::Terminal terminal;
    Screen screen = Busy();
    screen.cursor_visible = c.cursor_visible;
    terminal.Feed(Render(writer, screen));
    screen.Set(c.column, c.row, c.character, c.attribute);
    const std::string update = Render(writer, screen);
    EXPECT_LE(update.size(), 48u) << update;
    EXPECT_GT(update.size(), 0u);
    terminal.Feed(update);
    ExpectShows(terminal, screen);
  }
}

TEST(FrameWriter, KeepsTrackOfTheTerminalOverManyFrames) {
  // Random edits, cursor moves and cursor hiding, frame after frame: the terminal must always
  // show the frame, which fails as soon as the writer loses track of the cursor or colours.
  FrameWriter writer;
  terminal_model::Terminal terminal;
  Screen screen;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  for (int frame = 0; frame < 200; ++frame) {
    const int edits = static_cast<int>(next(12));
    for (int i = 0; i < edits; ++i) {
      const int column = static_cast<int>(next(kScreenColumns)) + 1;
      const int row = static_cast<int>(next(kScreenRows)) + 1;
      const int run = static_cast<int>(next(6)) + 1;
      const auto character = static_cast<std::uint8_t>(next(256));
      const auto attribute = static_cast<std::uint8_t>(next(4) == 0 ? next(256) : 0x1E);
      for (int k = 0; k < run && column + k <= kScreenColumns; ++k) {
        screen.Set(column + k, row, character, attribute);
      }
    }
    screen.cursor_column = static_cast<int>(next(kScreenColumns)) + 1;
    screen.cursor_row = static_cast<int>(next(kScreenRows)) + 1;
    screen.cursor_visible = next(3) != 0;
    terminal.Feed(Render(writer, screen));
    SCOPED_TRACE("frame " + std::to_string(frame));
    ExpectShows(terminal, screen);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// The shape goes out when a shown cursor's shape differs from what the terminal has, and only
// then; the Linux console never gets one.
TEST(FrameWriter, CursorShapeIsSentOnlyWhenItChanges) {
  using platform::CursorShape;
  FrameWriter writer;
  writer.CursorShapeIs(CursorShape::kUnderline);  // as the backend leaves the terminal
  Screen screen;
  const auto shape_sent = [&](bool visible, CursorShape shape) {
    platform::Frame frame = screen.frame();
    frame.cursor_visible = visible;
    frame.cursor_shape = shape;
    std::string out;
    writer.Render(frame, out);
    if (out.find("\x1b[2 q") != std::string::npos) return std::string("block");
    if (out.find("\x1b[4 q") != std::string::npos) return std::string("underline");
    EXPECT_EQ(out.find(" q"), std::string::npos) << out;
    return std::string("none");
  };
  EXPECT_EQ(shape_sent(true, CursorShape::kUnderline), "none");
  EXPECT_EQ(shape_sent(true, CursorShape::kBlock), "block");
  EXPECT_EQ(shape_sent(true, CursorShape::kBlock), "none");
  EXPECT_EQ(shape_sent(false, CursorShape::kUnderline), "none");  // hidden: nothing to shape
  EXPECT_EQ(shape_sent(true, CursorShape::kUnderline), "underline");
  writer.Invalidate();  // a repaint: the terminal's shape is still known
  EXPECT_EQ(shape_sent(true, CursorShape::kUnderline), "none");

  FrameWriter console(true);
  std::string out;
  platform::Frame frame = screen.frame();
  frame.cursor_shape = CursorShape::kBlock;
  console.Render(frame, out);
  EXPECT_EQ(out.find(" q"), std::string::npos);
}

TEST(FrameWriter, InvalidateRepaintsAll) {
  FrameWriter writer;
  terminal_model::Terminal terminal;
  const Screen screen = Busy();
  terminal.Feed(Render(writer, screen));
  terminal.Feed("\x1b[2J\x1b[5;5Hgarbage\x1b[?25l\x1b[0;31m");
  writer.Invalidate();
  terminal.Feed(Render(writer, screen));
  ExpectShows(terminal, screen);
}

TEST(FrameWriter, AttributesBecomeSgrInAnsiColourOrder) {
  struct Case {
    std::uint8_t attribute;
    bool linux_console;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, false, "\x1b[0;37;40m"},   // light grey on black
      {0x4F, false, "\x1b[0;97;41m"},   // white on red
      {0x40, false, "\x1b[0;30;41m"},   // black on red
      {0x1E, false, "\x1b[0;93;44m"},   // yellow on blue
      {0x21, false, "\x1b[0;34;42m"},   // blue on green
      {0x36, false, "\x1b[0;33;46m"},   // brown on cyan
      {0x53, false, "\x1b[0;36;45m"},   // cyan on magenta
      {0x8C, false, "\x1b[0;5;91;40m"}, // blinking light red
      {0x4F, true, "\x1b[0;1;37;41m"},  // Linux console: bold for bright
      {0x09, true, "\x1b[0;1;34;40m"},
      {0xF4, true, "\x1b[0;5;31;47m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.attribute));
    EXPECT_EQ(FrameWriter::AttributeSgr(c.attribute, c.linux_console), c.sgr);
    FrameWriter writer(c.linux_console);
    Screen screen;
    screen.Set(1, 1, 'X', c.attribute);
    EXPECT_NE(Render(writer, screen).find(c.sgr), std::string::npos);
  }
}

TEST(FrameWriter, SetsColoursOnlyWhenTheyChange) {
  FrameWriter writer;
  Screen screen;
  Render(writer, screen);
  for (int column = 10; column < 20; ++column) screen.Set(column, 5, 'x', 0x4F);
  const std::string update = Render(writer, screen);
  EXPECT_EQ(update, "\x1b[5;10H\x1b[0;97;41mxxxxxxxxxx\x1b[1;1H");
}

TEST(FrameWriter, ScreenContentNeverReachesTheTerminalAsControl) {
  Screen screen;
  for (int byte = 0; byte < 256; ++byte) {
    screen.Set(byte % kScreenColumns + 1, byte / kScreenColumns + 1,
               static_cast<std::uint8_t>(byte), 0x07);
  }
  FrameWriter writer;
  const std::string out = Render(writer, screen);
  // Outside the writer's own CSI sequences every byte is printable or part of UTF-8.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1B) {
      ASSERT_EQ(out[i + 1], '[') << "at " << i;
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      continue;
    }
    ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int{byte} << " at " << i;
  }
  terminal_model::Terminal terminal;
  terminal.Feed(out);
  ExpectShows(terminal, screen);  // also rejects C1 controls sent as UTF-8

  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case pictures[] = {{0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
                           {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'}};
  for (const Case& c : pictures) {
    EXPECT_EQ(terminal.Glyph(c.byte % kScreenColumns + 1, c.byte / kScreenColumns + 1), c.glyph)
        << "byte " << int{c.byte};
  }
}

// One row short: the row left out is not written, the rows under it move up one, and so does
// the cursor below it.
TEST(FrameWriter, OmittedRowIsLeftOutAndTheRowsBelowMoveUp) {
  Screen screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    screen.Set(1, row, static_cast<std::uint8_t>('A' + row - 1), 0x07);
  }
  screen.cursor_column = 5;
  screen.cursor_row = 10;
  FrameWriter writer;
  writer.OmitRow(3);
  terminal_model::Terminal terminal(80, 24);
  terminal.Feed(Render(writer, screen));
  EXPECT_TRUE(terminal.unknown().empty());
  for (int row = 1; row <= 24; ++row) {
    const char expected = static_cast<char>('A' + (row < 3 ? row : row + 1) - 1);
    EXPECT_EQ(terminal.Glyph(1, row), static_cast<char32_t>(expected)) << "row " << row;
  }
  EXPECT_EQ(terminal.cursor_row(), 9);
  EXPECT_EQ(terminal.cursor_column(), 5);

  // A change on the left-out row writes nothing; one below it lands a row higher.
  screen.Set(2, 3, 'x', 0x07);
  EXPECT_EQ(Render(writer, screen), "");
  screen.Set(2, 20, 'y', 0x07);
  terminal.Feed(Render(writer, screen));
  EXPECT_EQ(terminal.Glyph(2, 19), U'y');

  // Another row left out repaints the whole picture; none left out is the 25-row picture.
  writer.OmitRow(1);
  const std::string moved = Render(writer, screen);
  EXPECT_EQ(moved.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  terminal.Feed(moved);
  EXPECT_EQ(terminal.Glyph(1, 1), U'B');
  EXPECT_EQ(terminal.Glyph(2, 2), U'x');
  FrameWriter full, back;
  back.OmitRow(4);
  Render(back, screen);
  back.OmitRow(0);
  EXPECT_EQ(Render(back, screen), Render(full, screen));
}

// Without UTF-8 every byte written is ASCII: lines through the line-drawing set, switched back
// to the ordinary set before the frame ends, the rest as stand-ins.
TEST(FrameWriter, WithoutUtf8LinesUseTheLineDrawingSetAndNoByteIsAbove7F) {
  const Screen screen = Busy();
  FrameWriter writer(platform::OutputStyle{.utf8 = false});
  const std::string out = Render(writer, screen);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_LT(static_cast<unsigned char>(out[i]), 0x80) << "at " << i;
  }
  terminal_model::Terminal terminal;
  terminal.Feed(out);
  ASSERT_TRUE(terminal.unknown().empty()) << terminal.unknown().front();
  terminal.Feed("\x1b[1;1Hq");  // the ordinary set is selected again
  EXPECT_EQ(terminal.Glyph(1, 1), U'q');

  struct Case {
    std::uint8_t byte;
    char32_t shown;
  };
  const Case cases[] = {
      {0xC4, U'\u2500'}, {0xCD, U'\u2500'}, {0xB3, U'\u2502'}, {0xBA, U'\u2502'},
      {0xDA, U'\u250C'}, {0xC9, U'\u250C'}, {0xBF, U'\u2510'}, {0xBB, U'\u2510'},
      {0xC0, U'\u2514'}, {0xC8, U'\u2514'}, {0xD9, U'\u2518'}, {0xBC, U'\u2518'},
      {0xC3, U'\u251C'}, {0xB4, U'\u2524'}, {0xC2, U'\u252C'}, {0xC1, U'\u2534'},
      {0xC5, U'\u253C'}, {0xCE, U'\u253C'}, {0xB1, U'\u2592'}, {0xF8, U'\u00B0'},
      {0x82, U'e'},      {0x8E, U'A'},      {0xDB, U'#'},      {'R', U'R'},
      {0x00, U' '},      {0xFF, U' '},      {0x01, U'*'},
  };
  Screen one;
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    one.Set(40, 12, c.byte, 0x07);
    FrameWriter fresh(platform::OutputStyle{.utf8 = false});
    terminal_model::Terminal shown;
    shown.Feed(Render(fresh, one));
    EXPECT_EQ(shown.Glyph(40, 12), c.shown);
  }
}

// NO_COLOR: not one colour parameter, for any attribute; light backgrounds (the highlight,
// black on light grey) in reverse video, red and green labels in bold, red underlined too.
TEST(FrameWriter, MonochromeSendsNoColourAndShowsHighlightsInReverse) {
  const platform::OutputStyle mono{.monochrome = true};
  for (int attribute = 0; attribute < 256; ++attribute) {
    const std::string sgr = FrameWriter::AttributeSgr(static_cast<std::uint8_t>(attribute), mono);
    SCOPED_TRACE(sgr.substr(1));
    terminal_model::Terminal terminal;
    terminal.Feed(sgr);
    for (int value : terminal.sgr_parameters()) {
      EXPECT_FALSE((value >= 30 && value <= 37) || (value >= 40 && value <= 47) ||
                   (value >= 90 && value <= 97));
    }
  }
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0m"},       // light grey on black: plain
      {0x70, "\x1b[0;7m"},     // black on light grey: the highlight
      {0x30, "\x1b[0;7m"},     // black on cyan: the status line
      {0x17, "\x1b[0m"},       // light grey on blue: the menu bar
      {0x04, "\x1b[0;1;4m"},   // red label
      {0x02, "\x1b[0;1m"},     // green label
      {0x0F, "\x1b[0;1m"},     // white
      {0x3E, "\x1b[0;1;7m"},   // yellow on cyan
      {0xF0, "\x1b[0;5;7m"},   // blinking
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameWriter::AttributeSgr(c.attribute, mono), c.sgr) << int{c.attribute};
  }
  Screen screen;
  screen.Set(10, 2, 'H', 0x70);
  FrameWriter writer(mono);
  terminal_model::Terminal terminal;
  terminal.Feed(Render(writer, screen));
  EXPECT_TRUE(terminal.At(10, 2).reverse);
  EXPECT_FALSE(terminal.At(11, 2).reverse);
}

}  // namespace
