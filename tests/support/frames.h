// Reading what a screen image or a recorded frame shows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/utf8.h"

namespace testing_support {

using ScreenCells = std::array<std::uint8_t, 4000>;

inline std::uint8_t CellChar(const ScreenCells& cells, int column, int row) {
  return cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}
inline std::uint8_t CellAttr(const ScreenCells& cells, int column, int row) {
  return cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}
inline std::string CellsText(const ScreenCells& cells, int row, int from = 1, int to = 80) {
  std::string text;
  for (int column = from; column <= to; ++column) text.push_back(static_cast<char>(CellChar(cells, column, row)));
  return text;
}
// The screen as its 25 rows of text, each ended by a line break: every cell as the glyph the
// terminal draws for it, the blanks at a row's end left off, so that a literal of the screen
// compares with it whole. 0x00 and 0xFF, which show as blanks too, come out as U+2400 and a
// no-break space, so that no byte passes for another.
inline std::string ScreenText(std::span<const std::uint8_t, 4000> cells) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int column = 0; column < 80; ++column) {
      const std::uint8_t byte = cells[static_cast<std::size_t>((row * 80 + column) * 2)];
      AppendUtf8(line, byte == 0x00   ? U'\u2400'
                       : byte == 0xFF ? U'\u00A0'
                                      : Cp437ToUnicode(byte));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text;
}

// A screen as a test writes it, a raw string whose first line break only opens it:
//   R"(
//   row 1
//   ...
//   row 25
//   )"
inline std::string ScreenLiteral(std::string_view text) { return std::string(text.substr(1)); }

// True when `text` stands anywhere on `row`.
inline bool RowShows(const ScreenCells& cells, int row, const std::string& text) {
  return CellsText(cells, row).find(text) != std::string::npos;
}

}  // namespace testing_support
