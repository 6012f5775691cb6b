// One row short and smaller still: the row a 24-row terminal leaves out, and the size message.
#include "platform/terminal_size.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/terminal_model.h"

namespace {

using platform::kScreenBytes;

// A screen of 25 rows of 80 cells, two bytes each: the character, then its attribute. It starts as
// spaces in one colour, so each row is alike until something is put on it.
struct Picture {
  std::array<std::uint8_t, kScreenBytes> cells{};
  Picture() {
    for (int i = 0; i < kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  void Put(int column, int row, std::uint8_t character, std::uint8_t attribute = 0x07) {
    // Columns and rows count from 1: column 40 of row 3 is at (2 * 80 + 39) * 2 = 398.
    const int at = ((row - 1) * 80 + column - 1) * 2;
    cells[at] = character;
    cells[at + 1] = attribute;
  }
  // Row `row` holds something to read.
  void Fill(int row) { Put(40, row, 'x'); }
  // The frame points into cells without copying them, so the picture must outlive it.
  platform::Frame At(int cursor_row) const { return {cells.data(), 1, cursor_row, true}; }
};

TEST(RowToOmit, FirstRowAllAlikeThatIsNotTheCursorsAndNeverTheStatusLine) {
  Picture picture;
  for (int row = 1; row <= 25; ++row) picture.Fill(row);
  picture.Put(40, 3, ' ');  // row 3: all blank
  EXPECT_EQ(platform::RowToOmit(picture.At(10)), 3);
  EXPECT_EQ(platform::RowToOmit(picture.At(3)), 1) << "nothing else alike: row 1 goes";
  // A rule drawn across in one colour is alike too; a blank row in two colours is not.
  for (int column = 1; column <= 80; ++column) picture.Put(column, 2, 0xCD, 0x03);
  EXPECT_EQ(platform::RowToOmit(picture.At(3)), 2);
  // One cell in another colour is enough to make row 2 unlike, so the choice falls back to row 1.
  picture.Put(1, 2, 0xCD, 0x04);
  EXPECT_EQ(platform::RowToOmit(picture.At(3)), 1);
  EXPECT_EQ(platform::RowToOmit(picture.At(1)), 3);
  picture.Put(40, 3, 'x');
  EXPECT_EQ(platform::RowToOmit(picture.At(1)), 2) << "nothing alike, cursor on row 1: row 2 goes";
  Picture blank;
  for (int row = 1; row <= 24; ++row) blank.Fill(row);
  // Row 25 is the only blank row here, yet row 1 is chosen.
  EXPECT_EQ(platform::RowToOmit(blank.At(25)), 1) << "row 25 is never left out";
}

// A row that differs in one cell only, its character or its colour, in any column, holds
// something to read and stays.
TEST(RowToOmit, OneCellUnlikeTheRestKeepsTheRow) {
  for (int column = 1; column <= 80; ++column) {
    for (const bool colour : {false, true}) {
      SCOPED_TRACE(std::string(colour ? "colour" : "character") + " in column " +
                   std::to_string(column));
      Picture picture;
      for (int row = 1; row <= 25; ++row) picture.Fill(row);
      for (int c = 1; c <= 80; ++c) picture.Put(c, 3, ' ');
      picture.Put(column, 3, colour ? ' ' : '.', colour ? 0x17 : 0x07);
      EXPECT_EQ(platform::RowToOmit(picture.At(10)), 1);
    }
  }
}

// The message as a terminal of that size shows it.
terminal_model::Terminal Shown(int columns, int rows) {
  // The model stays 80 x 25 whatever size is asked for, so wrapping and centring must come from
  // the message itself.
  terminal_model::Terminal terminal(80, 25);
  terminal.Feed(platform::SizeMessage(columns, rows));
  return terminal;
}

std::string Trimmed(std::string line) {
  // A blank line works too: npos as the length erases it all, and npos + 1 wraps to 0 below.
  line.erase(0, line.find_first_not_of(' '));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

TEST(SizeMessage, WrappedAtWordsCentredInTheWindow) {
  struct Case {
    int columns, rows;
    std::vector<std::string> lines;
    // The first row is (rows - lines) / 2 + 1: two lines in 20 rows start at row 10.
    int first_row;
  };
  const Case cases[] = {
      {79, 30, {"This program needs a terminal of at least 80 x 24; this one is 79 x 30."}, 15},
      {60, 20, {"This program needs a terminal of at least 80 x 24; this one", "is 60 x 20."}, 10},
      {20, 8,
       {"This program needs a", "terminal of at least", "80 x 24; this one is", "20 x 8."},
       3},
      {10, 3, {"This", "program", "needs a"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const terminal_model::Terminal terminal = Shown(c.columns, c.rows);
    EXPECT_TRUE(terminal.unknown().empty());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const std::string row = terminal.RowText(c.first_row + static_cast<int>(i));
      EXPECT_EQ(Trimmed(row), c.lines[i]);
      const auto left = row.find_first_not_of(' ');
      // An odd space is rounded down: "is 60 x 20." has 11 characters, so (60 - 11) / 2 puts 24
      // blanks before it.
      EXPECT_EQ(left, (c.columns - c.lines[i].size()) / 2);
    }
    // The row after the last expected line must be empty, which catches text running on below a
    // small window.
    EXPECT_EQ(Trimmed(terminal.RowText(c.first_row + static_cast<int>(c.lines.size()))), "");
  }
}

}  // namespace
