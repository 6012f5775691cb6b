// A headless console installed for one test: scripted keys, virtual time, and readers for what
// the screen shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"

namespace testing_support {

class HeadlessSession {
 public:
  // `directory` is the data directory of the run ("." when the test touches no files).
  explicit HeadlessSession(std::string directory = ".");

  platform::HeadlessBackend backend;
  platform::Console console{backend};
  files::PosixFileSystem file_system;
  files::DataDirectory files;
  platform::Platform machine{console, files};

  // The characters of row `row` (1..25) from column `from` to `to`, inclusive.
  std::string Row(int row, int from = 1, int to = 80) const;
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  // The screen as text, to compare with a literal of it whole (see ScreenText in frames.h).
  std::string ScreenText() const;
  // The whole 4000-byte screen.
  std::vector<std::uint8_t> Screen() const;
  // Fills the screen with a pattern of characters and colours, so a restore that misses a cell
  // shows.
  void PaintPattern();
  // Keys in order: a code >= 0 is an ordinary key, a negative one the scan code of an extended
  // key.
  void Keys(const std::vector<int>& codes);
  // Beeps sounded so far (800 Hz tones).
  int Beeps() const;

 private:
  platform::PlatformScope scope_{machine};
};

}  // namespace testing_support
