/*
 * Plays the user and the devices from memory. Tests queue key codes in keys_, and the console's
 * reads take them from the front in the same order. Frames, tones and printed bytes are recorded
 * for later inspection, with frames and tones stamped from now_ms_, which Delay advances without
 * waiting.
 */
#include "platform/headless_backend.h"

#include <algorithm>

#include "platform/key.h"

namespace platform {

void HeadlessBackend::Type(std::string_view characters) {
  // The unsigned cast keeps characters above 0x7F from becoming negative codes.
  for (char c : characters) keys_.push_back(static_cast<std::uint8_t>(c));
}

void HeadlessBackend::Key(int code) { keys_.push_back(code); }

void HeadlessBackend::Press(int scan_code) {
  keys_.push_back(0);
  keys_.push_back(scan_code);
}

void HeadlessBackend::Paste(std::string_view bytes) {
  if (bytes.empty()) return;  // the terminal's decoder hands on no empty paste either
  // Cut before the length is queued, so the length always matches the bytes that follow.
  bytes = bytes.substr(0, kLongestPaste);
  keys_.push_back(kPasteCode);
  keys_.push_back(static_cast<int>(bytes.size()));
  for (char c : bytes) keys_.push_back(static_cast<std::uint8_t>(c));
}

void HeadlessBackend::Present(const Frame& frame) {
  ++presents_;
  std::copy(frame.cells, frame.cells + kScreenBytes, last_frame_.begin());
  // Compared by cells alone, so a frame in which only the cursor moved is not recorded again.
  if (record_frames && (frames_.empty() || frames_.back().cells != last_frame_)) {
    frames_.push_back(Shown{now_ms_, last_frame_});
  }
  last_cursor_visible_ = frame.cursor_visible;
}

int HeadlessBackend::ReadKeyCode() {
  // No key can arrive during a wait here, so an empty queue throws instead of blocking forever.
  if (keys_.empty()) throw KeyScriptExhausted();
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

void HeadlessBackend::WaitForKey() {
  if (keys_.empty()) throw KeyScriptExhausted();
}

void HeadlessBackend::Delay(int milliseconds) { now_ms_ += milliseconds; }

void HeadlessBackend::Sound(int hertz) { tones_.push_back(Tone{now_ms_, hertz}); }

// Silence is recorded as a tone of 0 hertz.
void HeadlessBackend::NoSound() { tones_.push_back(Tone{now_ms_, 0}); }

bool HeadlessBackend::PrinterWrite(std::string_view bytes) {
  if (printer_fails) return false;
  printed_.insert(printed_.end(), bytes.begin(), bytes.end());
  return true;
}

}  // namespace platform
