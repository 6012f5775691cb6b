/*
 * Works out what to draw when the window is smaller than the screen. RowToOmit scans a frame's
 * cells for an expendable row, and SizeMessage composes a string of escape sequences around text
 * broken up by Wrap. Both compute from their arguments alone; writing to the terminal is left to
 * the caller.
 */
#include "platform/terminal_size.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Compares both bytes of a cell with those of column 0, so equal characters whose second bytes
// differ do not count as alike.
bool AllAlike(const std::uint8_t* row) {
  for (int column = 1; column < kScreenColumns; ++column) {
    if (row[column * 2] != row[0] || row[column * 2 + 1] != row[1]) return false;
  }
  return true;
}

// `text` broken into lines of at most `width` characters at its spaces; a word longer than a
// line is cut.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // A width of 4 cuts "terminal" into "term", pushed here, and "inal", which goes on as an
    // ordinary word.
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (word.empty()) continue;
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int RowToOmit(const Frame& frame) {
  for (int row = 1; row < kScreenRows; ++row) {
    if (row == frame.cursor_row) continue;
    if (AllAlike(frame.cells + (row - 1) * kScreenColumns * 2)) return row;
  }
  return frame.cursor_row == 1 ? 2 : 1;
}

std::string SizeMessage(int columns, int rows) {
  const std::string text = "This program needs a terminal of at least " +
                           std::to_string(kMinimumColumns) + " x " + std::to_string(kMinimumRows) +
                           "; this one is " + std::to_string(columns) + " x " +
                           std::to_string(rows) + ".";
  // At least 1: with a width of 0 the cutting loop in Wrap would erase nothing and never end.
  std::vector<std::string> lines = Wrap(text, static_cast<std::size_t>(std::max(columns, 1)));
  if (rows > 0 && lines.size() > static_cast<std::size_t>(rows)) lines.resize(rows);
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  // Two lines in 20 rows start at (20 - 2) / 2 + 1 = 10, leaving nine rows above and nine below.
  const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int column = std::max(1, (columns - static_cast<int>(lines[i].size())) / 2 + 1);
    out += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(column) +
           "H" + lines[i];
  }
  return out;
}

}  // namespace platform
