// Reading what a screen image or a recorded frame shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
// True when `text` stands anywhere on `row`.
inline bool RowShows(const ScreenCells& cells, int row, const std::string& text) {
  return CellsText(cells, row).find(text) != std::string::npos;
}

}  // namespace testing_support
