#include "platform/frame_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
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
      ASSERT_EQ(terminal.Glyph(column, row), platform::Cp437ToUnicode(character))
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

}  // namespace
