// The backend for tests: keys from a script, virtual time, tones and printout recorded.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/heap_usage.h"

namespace platform {

// Thrown when the program reads a key after the script has run out, so no test hangs.
class KeyScriptExhausted : public std::runtime_error {
 public:
  KeyScriptExhausted() : std::runtime_error("the key script has run out") {}
};

class HeadlessBackend : public Backend {
 public:
  struct Tone {
    std::int64_t at_ms;  // virtual time the tone started (0 Hz: silence)
    int hertz;
  };

  // The key script.
  void Type(std::string_view characters);  // ordinary keys, one code each
  void Key(int code);                      // one ordinary key code (13 Enter, 8 Backspace)
  void Press(int scan_code);               // an extended key: 0, then the scan code
  void Paste(std::string_view bytes);      // a bracketed paste of code page 437 bytes
  std::size_t KeysLeft() const { return keys_.size(); }

  std::int64_t Now() const { return now_ms_; }
  std::vector<Tone> Tones() const { return std::vector<Tone>(tones_.begin(), tones_.end()); }

  // The printer: status byte to report and what it has received.
  std::uint8_t printer_status = 0x90;  // not busy, selected
  bool printer_fails = false;
  std::string Printed() const { return std::string(printed_.begin(), printed_.end()); }

  int presents() const { return presents_; }

  // Plays a terminal whose keymap has no Ctrl+F8 and Ctrl+F10 (the Linux console).
  bool keymap_lacks_ctrl_f8_f10 = false;
  bool KeymapLacksCtrlF8AndCtrlF10() const override { return keymap_lacks_ctrl_f8_f10; }

  // Every distinct picture shown at a wait, in order, when `record_frames` is set.
  struct Shown {
    std::int64_t at_ms;
    std::array<std::uint8_t, kScreenBytes> cells;
  };
  bool record_frames = false;
  const std::vector<Shown, UncountedAllocator<Shown>>& Frames() const { return frames_; }
  // What the user saw at the last wait (the console presents before every wait).
  const std::array<std::uint8_t, kScreenBytes>& LastFrame() const { return last_frame_; }
  bool LastFrameCursorVisible() const { return last_cursor_visible_; }

  void Present(const Frame& frame) override;
  int ReadKeyCode() override;
  bool KeyWaiting() override { return !keys_.empty(); }
  void WaitForKey() override;
  void Delay(int milliseconds) override;
  void Sound(int hertz) override;
  void NoSound() override;
  std::uint8_t PrinterStatus() override { return printer_status; }
  bool PrinterWrite(std::string_view bytes) override;
  void Restore() override { ++restores_; }
  int restores() const { return restores_; }

 private:
  // Kept outside the heap count: the instruments are not the program's memory.
  std::deque<int, UncountedAllocator<int>> keys_;
  std::int64_t now_ms_ = 0;
  std::vector<Tone, UncountedAllocator<Tone>> tones_;
  std::vector<char, UncountedAllocator<char>> printed_;
  int presents_ = 0;
  std::array<std::uint8_t, kScreenBytes> last_frame_{};
  std::vector<Shown, UncountedAllocator<Shown>> frames_;
  bool last_cursor_visible_ = true;
  int restores_ = 0;
};

}  // namespace platform
