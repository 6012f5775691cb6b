/*
 * Keeps the text screen in memory and passes it to the backend only as whole frames. Output
 * changes the buffer and the cursor, both held in screen coordinates, while callers position the
 * cursor relative to the window. Present hands the current state over, and each call that waits
 * for or polls the keyboard, or delays, goes through it first, so the user sees the latest output.
 * ReadLine is built on ReadKey for input and Write for the echo.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr std::uint8_t kBlank = ' ';
}

Console::Console(Backend& backend) : backend_(backend) {
  for (std::size_t i = 0; i < buffer_.size(); i += 2) {
    buffer_[i] = kBlank;
    buffer_[i + 1] = 0x07;
  }
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  // A rejected window leaves the old window and the cursor as they were.
  if (x1 < 1 || y1 < 1 || x2 > kScreenColumns || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  window_ = Window{x1, y1, x2, y2};
  cursor_x_ = x1;
  cursor_y_ = y1;
}

void Console::GotoXY(int x, int y) {
  // Window column 1 is screen column x1: in a window starting at column 10, x = 3 gives column 12.
  const int column = window_.x1 + x - 1;
  const int row = window_.y1 + y - 1;
  if (x < 1 || y < 1 || column > window_.x2 || row > window_.y2) return;
  cursor_x_ = column;
  cursor_y_ = row;
}

void Console::ClrScr() {
  for (int row = window_.y1; row <= window_.y2; ++row) {
    for (int column = window_.x1; column <= window_.x2; ++column) {
      buffer_[Offset(column, row)] = kBlank;
      buffer_[Offset(column, row) + 1] = attribute_;
    }
  }
  cursor_x_ = window_.x1;
  cursor_y_ = window_.y1;
}

void Console::ScrollWindowUp() {
  const std::size_t width = static_cast<std::size_t>(window_.x2 - window_.x1 + 1) * 2;
  // Rows are copied from the top down, so each is moved up before the next copy overwrites it. A
  // window of one row skips this loop and is only blanked.
  for (int row = window_.y1; row < window_.y2; ++row) {
    std::memmove(&buffer_[Offset(window_.x1, row)], &buffer_[Offset(window_.x1, row + 1)], width);
  }
  for (int column = window_.x1; column <= window_.x2; ++column) {
    buffer_[Offset(column, window_.y2)] = kBlank;
    buffer_[Offset(column, window_.y2) + 1] = attribute_;
  }
}

void Console::NewLine() {
  // The column stays as it is; returning to the left edge takes a CR, which is why WriteLine sends
  // both.
  if (cursor_y_ == window_.y2) {
    ScrollWindowUp();
  } else {
    ++cursor_y_;
  }
}

void Console::Write(std::string_view text) {
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case '\r':
        cursor_x_ = window_.x1;
        break;
      case '\n':
        NewLine();
        break;
      case '\a':
        break;
      case '\b':
        // Only moves the cursor: the character stays in its cell, and the window's left edge stops
        // the move.
        if (cursor_x_ > window_.x1) --cursor_x_;
        break;
      default:
        buffer_[Offset(cursor_x_, cursor_y_)] = ch;
        buffer_[Offset(cursor_x_, cursor_y_) + 1] = attribute_;
        // The wrap comes as soon as the last column is filled, not with the next character, so
        // writing the window's bottom-right cell scrolls the window at once.
        if (cursor_x_ == window_.x2) {
          cursor_x_ = window_.x1;
          NewLine();
        } else {
          ++cursor_x_;
        }
        break;
    }
  }
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::PutCharAttr(std::uint8_t character, int count, std::uint8_t attribute) {
  std::size_t offset = Offset(cursor_x_, cursor_y_);
  // Runs through the buffer without regard to the window: past column 80 it goes on in the next
  // row.
  for (int i = 0; i < count && offset < buffer_.size(); ++i, offset += 2) {
    buffer_[offset] = character;
    buffer_[offset + 1] = attribute;
  }
}

void Console::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
}

CursorShape Console::Shape() const {
  // The low five bits are the scan line; bit 5 is the hide flag and must not affect the shape.
  const int start = cursor_start_ & 0x1F;
  return start >= 4 && start <= cursor_end_ ? CursorShape::kUnderline : CursorShape::kBlock;
}

void Console::Present() {
  backend_.Present(Frame{buffer_.data(), cursor_x_, cursor_y_, CursorVisible(), Shape()});
}

Key Console::ReadKey() {
  Present();
  const int code = backend_.ReadKeyCode();
  if (code == kPasteCode) {
    // A paste arrives as its marker code, its length and then that many bytes, all consumed here
    // so none is later taken for a typed key.
    const int length = backend_.ReadKeyCode();
    for (int i = 0; i < length; ++i) paste_[i] = static_cast<char>(backend_.ReadKeyCode());
    return Key::Paste(std::string_view(paste_.data(), static_cast<std::size_t>(length)));
  }
  if (code != 0) return Key::Ordinary(code);
  return Key::Extended(backend_.ReadKeyCode());
}

bool Console::KeyPressed() {
  Present();
  return backend_.KeyWaiting();
}

void Console::WaitForKey() {
  Present();
  backend_.WaitForKey();
}

std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    const Key key = ReadKey();
    if (key.extended || key.IsPaste()) continue;  // no place in a line
    const int code = key.code;
    if (code == '\r' || code == '\n') {
      Write("\r\n");
      return line;
    }
    if (code == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Since a backspace does not erase, the character is overwritten with a blank and the
        // cursor moved back again.
        Write("\b \b");
      }
      continue;
    }
    line.push_back(static_cast<char>(code));
    Write(std::string_view(&line.back(), 1));
  }
}

void Console::Delay(int milliseconds) {
  Present();
  backend_.Delay(milliseconds);
}

void Console::Sound(int hertz) { backend_.Sound(hertz); }
void Console::NoSound() { backend_.NoSound(); }

}  // namespace platform
