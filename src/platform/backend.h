// The narrow seam between the console and the outside world: keys, time, tone, printer and the
// terminal's picture. The terminal backend talks to a real terminal; the headless one is for tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;  // character, attribute

// How the terminal draws a visible cursor: the start-up shape (scan lines 6 to 7 of the cell's
// 8) is an underline, a shape that reaches higher up the cell a block.
enum class CursorShape { kUnderline, kBlock };

// What the terminal must show: the 4000-byte buffer and the cursor.
struct Frame {
  const std::uint8_t* cells;  // kScreenBytes, row-major, character then attribute
  int cursor_column;          // 1..80, screen coordinates
  int cursor_row;             // 1..25
  bool cursor_visible;
  CursorShape cursor_shape = CursorShape::kUnderline;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the picture up to date; the console calls it before every wait.
  virtual void Present(const Frame& frame) = 0;

  // Blocks until a key code is available and returns it: an ordinary key's character code, or
  // 0 followed (on the next call) by the PC scan code of an extended key.
  virtual int ReadKeyCode() = 0;
  // True when a key code can be read without waiting. Never blocks.
  virtual bool KeyWaiting() = 0;
  // Blocks until a key code is available (no busy waiting).
  virtual void WaitForKey() = 0;

  virtual void Delay(int milliseconds) = 0;
  virtual void Sound(int hertz) = 0;
  virtual void NoSound() = 0;

  // The PC printer-services status byte: bit 7 not busy, bit 5 out of paper, bit 4 selected,
  // bit 3 I/O error.
  virtual std::uint8_t PrinterStatus() = 0;
  // Raw bytes to the printer; false when the write failed.
  virtual bool PrinterWrite(std::string_view bytes) = 0;

  // The terminal's keymap has no Ctrl+F8 and Ctrl+F10 (the Linux console sends F8 and F10
  // for them, or nothing): a screen that needs them takes F8 and F10 instead.
  virtual bool KeymapLacksCtrlF8AndCtrlF10() const { return false; }

  // Gives the terminal back as it was found (idempotent). The run's top level calls it before
  // a run-time error report reaches standard error.
  virtual void Restore() = 0;
};

}  // namespace platform
