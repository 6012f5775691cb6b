// What reaches the terminal from arbitrary screen contents: a screen image file or a data text
// can put any byte in any cell. A run of frames, each the last one with arbitrary cells changed,
// the cursor anywhere and now and then a forced full repaint, goes through the frame writer
// into a model terminal. After every frame the terminal shows exactly the buffer (each byte's
// code page 437 glyph in its colours), the cursor is where the frame puts it, and the terminal
// met nothing it does not understand: no control byte, no stray sequence, no scrolling.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "base/cp437.h"
#include "platform/frame_writer.h"
#include "support/terminal_model.h"

namespace {

using platform::kScreenBytes;
using platform::kScreenColumns;
using platform::kScreenRows;

void CheckShown(const terminal_model::Terminal& terminal, const platform::Frame& frame) {
  FUZZ_CHECK(terminal.unknown().empty());
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const std::uint8_t* cell = frame.cells + ((row - 1) * kScreenColumns + (column - 1)) * 2;
      FUZZ_CHECK(terminal.Glyph(column, row) == Cp437ToUnicode(cell[0]));
      FUZZ_CHECK(terminal.Attribute(column, row) == cell[1]);
    }
  }
  FUZZ_CHECK(terminal.cursor_visible() == frame.cursor_visible);
  if (frame.cursor_visible) {
    FUZZ_CHECK(terminal.cursor_column() == std::clamp(frame.cursor_column, 1, kScreenColumns));
    FUZZ_CHECK(terminal.cursor_row() == std::clamp(frame.cursor_row, 1, kScreenRows));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool linux_console = input.ConsumeBool();
  platform::FrameWriter writer(linux_console);
  terminal_model::Terminal terminal;

  std::array<std::uint8_t, kScreenBytes> cells{};
  platform::Frame frame{cells.data(), 1, 1, true};
  const auto render = [&] {
    std::string out;
    writer.Render(frame, out);
    terminal.Feed(out);
    CheckShown(terminal, frame);
  };

  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
      case 0:
      case 1: {
        const auto at = input.ConsumeIntegralInRange<std::size_t>(0, kScreenBytes - 1);
        const std::string bytes = input.ConsumeRandomLengthString(kScreenBytes);
        std::copy_n(bytes.begin(), std::min(bytes.size(), kScreenBytes - at), cells.begin() + at);
        break;
      }
      case 2:
        frame.cursor_column = input.ConsumeIntegral<int>();
        frame.cursor_row = input.ConsumeIntegral<int>();
        frame.cursor_visible = input.ConsumeBool();
        break;
      case 3:
        render();
        break;
      case 4:
        writer.Invalidate();
        break;
    }
  }
  render();
  return 0;
}
