/*
 * Gives a test direct reach into a headless run: the readers and the pattern painter work on the
 * console's own buffer, while scripted keys and counted tones go through the backend.
 */
#include "support/headless_session.h"

#include "support/frames.h"

namespace testing_support {

HeadlessSession::HeadlessSession(std::string directory) : files(file_system, std::move(directory)) {}

std::uint8_t HeadlessSession::CharAt(int column, int row) const {
  // Each cell takes two bytes, character then attribute, with columns 1..80 and rows 1..25: column
  // 80 of row 25 is at (24 * 80 + 79) * 2 = 3998.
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
  return testing_support::ScreenText(std::span<const std::uint8_t, platform::kScreenBytes>(
      console.Buffer(), platform::kScreenBytes));
}

std::vector<std::uint8_t> HeadlessSession::Screen() const {
  return {console.Buffer(), console.Buffer() + platform::kScreenBytes};
}

void HeadlessSession::PaintPattern() {
  for (int i = 0; i < 2000; ++i) {
    // Since 80 % 26 is 2, each row starts two letters further on, so a row restored one off also
    // shows.
    console.Buffer()[i * 2] = static_cast<std::uint8_t>('A' + i % 26);
    console.Buffer()[i * 2 + 1] = static_cast<std::uint8_t>(i % 128);
  }
}

void HeadlessSession::Keys(const std::vector<int>& codes) {
  for (int code : codes) code < 0 ? backend.Press(-code) : backend.Key(code);
}

int HeadlessSession::Beeps() const {
  int beeps = 0;
  for (const auto& tone : backend.Tones()) beeps += tone.hertz == 800;
  return beeps;
}

}  // namespace testing_support
