// What a session costs the terminal: every picture the console presents is turned into terminal
// bytes by the frame writer the terminal backend uses, and counted against a full repaint of
// the same picture. A keystroke in a box must cost a few cells, not a screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "data_layout/data_layout.h"
#include "platform/console.h"
#include "files/file_system.h"
#include "platform/frame_writer.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "shell/run_handicapper.h"
#include "support/frames.h"
#include "support/temp_dir.h"

namespace {

// Scripted keys as the headless backend has them; each picture presented is also rendered the
// way the terminal backend renders it, and the bytes are counted by the key that caused them.
class CountingBackend : public platform::HeadlessBackend {
 public:
  struct Presented {
    std::size_t keys_left;    // keys still in the script: which key this picture answers
    std::size_t bytes;        // what the terminal was sent for it
    std::size_t full_bytes;   // a repaint of the whole picture
  };

  void Present(const platform::Frame& frame) override {
    HeadlessBackend::Present(frame);
    std::string out;
    writer_.Render(frame, out);
    std::string full;
    platform::FrameWriter fresh;  // knows nothing of the screen: paints every cell
    fresh.Render(frame, full);
    presented.push_back({KeysLeft(), out.size(), full.size()});
  }

  std::vector<Presented> presented;

 private:
  platform::FrameWriter writer_;
};

TEST(TerminalOutput, TypingADigitIntoTheDateWritesAFewCellsNotTheScreen) {
  testing_support::TempDir dir;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
  CountingBackend backend;
  platform::Console console(backend);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, dir.path().string());
  platform::Platform machine{console, files};

  // The sixth digit fills the box, which ends its edit: DATE loses its highlight and TM gets it.
  const std::string digits = "122226";
  backend.Key(13);  // " Enter Data ", the menu's first item: the race info screen, in DATE
  backend.Type(digits);
  EXPECT_THROW(RunHandicapper(machine), platform::KeyScriptExhausted);
  ASSERT_EQ(testing_support::CellsText(backend.LastFrame(), 11).substr(7, 8), "12/22/26");

  // The menu and the race info screen are whole new pictures: each may cost a repaint.
  for (const auto& shown : backend.presented) EXPECT_LE(shown.bytes, shown.full_bytes);

  for (std::size_t typed = 1; typed <= digits.size(); ++typed) {
    SCOPED_TRACE("digit " + std::to_string(typed));
    std::size_t bytes = 0, full = 0;
    for (const auto& shown : backend.presented) {
      if (shown.keys_left != digits.size() - typed) continue;
      bytes += shown.bytes;
      full = shown.full_bytes;
    }
    std::printf("digit %zu: %zu bytes, a full repaint %zu\n", typed, bytes, full);
    ASSERT_GT(full, 0u) << "no picture was presented after the digit";
    EXPECT_GT(bytes, 0u) << "the digit never reached the terminal";
    EXPECT_LE(bytes * 50, full) << bytes << " bytes for one digit; a full repaint is " << full;
  }
}

}  // namespace
