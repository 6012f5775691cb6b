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

// How the terminal wants to be written to.
struct OutputStyle {
  // The Linux virtual console, which has no bright-foreground SGR codes (90-97), so bright
  // colours are bold plus 30-37 there.
  bool linux_console = false;
  // The locale's character set is UTF-8. Otherwise lines and boxes go out through the
  // terminal's line-drawing set (ESC ( 0) and every other glyph as an ASCII stand-in, so no
  // byte above 0x7F is ever written.
  bool utf8 = true;
  // No colour at all (NO_COLOR): light backgrounds in reverse video, bright and red or green
  // text in bold, red text underlined too.
  bool monochrome = false;
  // The terminal takes a cursor shape (DECSCUSR). The Linux console does not: it may read the
  // sequence as something else.
  bool cursor_shapes = true;
};

class FrameWriter {
 public:
  explicit FrameWriter(OutputStyle style) : style_(style) {}
  explicit FrameWriter(bool linux_console = false)
      : FrameWriter(OutputStyle{.linux_console = linux_console, .cursor_shapes = !linux_console}) {}

  // Appends to `out` what the terminal needs to show `frame`. Nothing when nothing changed.
  void Render(const Frame& frame, std::string& out);

  // Forgets what the terminal shows: the next frame clears the screen and paints every cell
  // (after a resize, a resume, or anything else that wrote to the terminal).
  void Invalidate() { valid_ = false; }

  // The terminal shows `shape` for its cursor now (the backend set it when it took the
  // terminal), so a frame sends a shape only when it differs.
  void CursorShapeIs(CursorShape shape) { cursor_shape_ = shape; }

  // For a terminal one row short: buffer row `row` (1..25) is left out and the rows below it
  // move up one. 0 shows all 25. A change repaints everything.
  void OmitRow(int row);

  // The SGR sequence that selects a PC attribute from scratch.
  static std::string AttributeSgr(std::uint8_t attribute, bool linux_console);
  static std::string AttributeSgr(std::uint8_t attribute, const OutputStyle& style);

 private:
  void MoveTo(int column, int row, std::string& out);
  void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute,
               std::string& out);
  void PutGlyph(std::uint8_t character, std::string& out);
  void SetLineDrawing(bool on, std::string& out);
  int TerminalRow(int row) const { return omitted_row_ != 0 && row > omitted_row_ ? row - 1 : row; }

  OutputStyle style_;
  bool valid_ = false;  // false: the screen's contents, cursor and modes are unknown
  std::array<std::uint8_t, kScreenBytes> shown_{};
  // Where the terminal's cursor is (1-based, terminal rows); 0 when unknown.
  int terminal_column_ = 0, terminal_row_ = 0;
  int terminal_attribute_ = -1;  // -1: unknown
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = CursorShape::kUnderline;
  bool line_drawing_ = false;  // the terminal's line-drawing set is selected
  int omitted_row_ = 0;
};

}  // namespace platform
