#include "support/headless_session.h"

namespace testing_support {

HeadlessSession::HeadlessSession(std::string directory) : files(file_system, std::move(directory)) {}

std::uint8_t HeadlessSession::CharAt(int column, int row) const {
  return console.Buffer()[((row - 1) * 80 + (column - 1)) * 2];
}

std::uint8_t HeadlessSession::AttrAt(int column, int row) const {
  return console.Buffer()[((row - 1) * 80 + (column - 1)) * 2 + 1];
}

std::string HeadlessSession::Row(int row, int from, int to) const {
  std::string text;
  for (int column = from; column <= to; ++column) text.push_back(static_cast<char>(CharAt(column, row)));
  return text;
}

std::string HeadlessSession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += Row(row) + "\n";
  return text;
}

}  // namespace testing_support
