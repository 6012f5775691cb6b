// The live 80 x 25 text screen with its window, cursor, colours and cursor shape, and the
// keyboard, speaker and printer reached through it. Every console rule lives here once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/key.h"

namespace platform {

struct Window {
  int x1 = 1, y1 = 1, x2 = kScreenColumns, y2 = kScreenRows;  // inclusive, screen coordinates
};

class Console {
 public:
  explicit Console(Backend& backend);

  // The buffer in the ScreenImage layout: two bytes per cell, character then attribute.
  std::uint8_t* Buffer() { return buffer_.data(); }
  const std::uint8_t* Buffer() const { return buffer_.data(); }

  // Window: corners out of order or off the screen are ignored; a valid window moves the
  // cursor to its top-left cell.
  void SetWindow(int x1, int y1, int x2, int y2);
  const Window& ActiveWindow() const { return window_; }

  // Cursor, relative to the window; a move outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursor_x_ - window_.x1 + 1; }
  int WhereY() const { return cursor_y_ - window_.y1 + 1; }

  void SetTextAttr(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t TextAttr() const { return attribute_; }

  // Blanks the window in the current colours; cursor to its top-left cell.
  void ClrScr();
  // Ordinary output: writes at the cursor in the current colours, wraps at the window's right
  // edge, scrolls the window at its bottom; CR returns to column 1, LF moves down a row,
  // BS moves left, BEL is dropped.
  void Write(std::string_view text);
  void WriteLine(std::string_view text);

  // Writes the character count times from the cursor without moving it; never scrolls and
  // never passes the end of the screen.
  void PutCharAttr(std::uint8_t character, int count, std::uint8_t attribute);

  // Cursor shape: start and end scan line; bit 5 of the start line hides the cursor.
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  std::uint8_t CursorStart() const { return cursor_start_; }
  std::uint8_t CursorEnd() const { return cursor_end_; }
  bool CursorVisible() const { return (cursor_start_ & 0x20) == 0; }
  // An underline when the cursor stays within the lower half of the cell, else a block.
  CursorShape Shape() const;

  // Keyboard: one key per read, an extended key's two codes read together, a paste whole.
  Key ReadKey();
  bool KeyPressed();
  void WaitForKey();
  // A line of input: typed characters echo as ordinary output, Backspace removes the last one,
  // Enter ends the line (not echoed as a character; the cursor moves to the next line).
  // Extended keys and pastes are passed over.
  std::string ReadLine();

  void Delay(int milliseconds);
  void Sound(int hertz);
  void NoSound();

  std::uint8_t PrinterStatus() { return backend_.PrinterStatus(); }
  bool PrinterWrite(std::string_view bytes) { return backend_.PrinterWrite(bytes); }

  bool KeymapLacksCtrlF8AndCtrlF10() const { return backend_.KeymapLacksCtrlF8AndCtrlF10(); }

  // Shows the buffer now (done before every wait anyway).
  void Present();
  Backend& backend() { return backend_; }

 private:
  std::size_t Offset(int column, int row) const {
    return static_cast<std::size_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
  }
  void ScrollWindowUp();
  void NewLine();

  Backend& backend_;
  std::array<std::uint8_t, kScreenBytes> buffer_{};
  Window window_;
  int cursor_x_ = 1, cursor_y_ = 1;  // screen coordinates
  std::uint8_t attribute_ = 0x07;
  std::uint8_t cursor_start_ = 6, cursor_end_ = 7;
  std::array<char, kLongestPaste> paste_{};  // the last paste read
};

}  // namespace platform
