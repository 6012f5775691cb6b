// Turns frames into the bytes that bring a terminal up to date. It remembers what the terminal
// shows (cells, cursor, the colours last set), so a frame writes only the cells that changed,
// moves the cursor only when the next cell is not where it already is and sets colours only
// when they differ. Pure: no file descriptors, so it is tested on strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace platform {

class FrameWriter {
 public:
  // `linux_console`: the Linux virtual console, which has no bright-foreground SGR codes
  // (90-97), so bright colours are bold plus 30-37 there.
  explicit FrameWriter(bool linux_console = false) : linux_console_(linux_console) {}

  // Appends to `out` what the terminal needs to show `frame`. Nothing when nothing changed.
  void Render(const Frame& frame, std::string& out);

  // Forgets what the terminal shows: the next frame clears the screen and paints every cell
  // (after a resize, a resume, or anything else that wrote to the terminal).
  void Invalidate() { valid_ = false; }

  // The SGR sequence that selects a PC attribute from scratch.
  static std::string AttributeSgr(std::uint8_t attribute, bool linux_console);

 private:
  void MoveTo(int column, int row, std::string& out);
  void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute,
               std::string& out);

  bool linux_console_;
  bool valid_ = false;  // false: the screen's contents, cursor and modes are unknown
  std::array<std::uint8_t, kScreenBytes> shown_{};
  // Where the terminal's cursor is (1-based); 0 when unknown.
  int terminal_column_ = 0, terminal_row_ = 0;
  int terminal_attribute_ = -1;  // -1: unknown
  bool cursor_visible_ = false;
};

}  // namespace platform
