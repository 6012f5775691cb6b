// Turns the bytes a terminal sends into PC key codes: an ordinary key is its character code, an
// extended key is 0 followed by its scan code, a bracketed paste one unit of text (see key.h).
// Bytes and elapsed time are its only inputs, so the lone-Esc timeout and split sequences are
// tested without a clock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

namespace platform {

// PC scan codes of the extended keys the programs use.
namespace scan {
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                     kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                     kDown = 80, kPgDn = 81;
inline constexpr int kShiftF1 = 84;  // .. Shift+F10 = 93
inline constexpr int kCtrlF1 = 94;   // .. Ctrl+F10 = 103
inline constexpr int kAltF1 = 104;   // .. Alt+F10 = 113
inline constexpr int kShiftF7 = 90, kCtrlF8 = 101, kCtrlF10 = 103, kAltX = 45;
inline constexpr int kUnknown = 0;  // a sequence the decoder does not know
}  // namespace scan

// The terminals whose keys mean something else than everywhere else.
enum class KeyFamily {
  kCommon,        // xterm (every keyboard mode), VTE, konsole, tmux, screen
  kRxvt,          // TERM=rxvt*: CSI 32~ and 34~ are Shift+F8 and Shift+F10
  kLinuxConsole,  // TERM=linux: the same, and kbd's keymaps send CSI 33~ for Shift+F7
};

// The sequences of the decoder's key table that `family` reads: for kCommon every row, the
// modifier rows expanded, and the control keys that stand for extended ones; for another
// family the rows read otherwise there. The tests walk it against the terminals' own lists.
std::vector<std::string> KeyTableSequences(KeyFamily family);

class KeyDecoder {
 public:
  // Long enough that a sequence split over a 100 ms round trip still decodes; a lone Esc does
  // nothing in these programs, so waiting longer for one costs nothing.
  static constexpr int kDefaultEscapeTimeoutMs = 300;

  // Builds the key table and takes the room for the longest sequence now, so decoding never
  // grows the heap while the program runs.
  explicit KeyDecoder(int escape_timeout_ms = kDefaultEscapeTimeoutMs,
                      KeyFamily family = KeyFamily::kCommon);

  // Takes bytes as they arrive; appends every key they complete to `codes` (an extended key as
  // the two codes 0, scan; a paste as its unit once its end has come). An incomplete sequence
  // waits for more bytes or for time to pass.
  void Feed(std::string_view bytes, std::vector<int>& codes);

  // Tells the decoder that `milliseconds` have passed with no new byte. Once the escape timeout
  // has passed since the last byte, a pending lone Esc is delivered as 27, an incomplete
  // sequence is settled and a paste whose end never came is delivered as it stands.
  void Elapse(int milliseconds, std::vector<int>& codes);

  // True while bytes of an unfinished sequence, or a paste, are held back.
  bool Pending() const { return !pending_.empty() || pasting_; }
  // How long the caller may wait for more bytes before calling Elapse (ms), -1 when not pending.
  int MillisecondsUntilSettled() const;

 private:
  // Decodes what `pending_` holds from its start; with `settle`, an incomplete sequence or
  // character at the end is settled instead of held back.
  void Drain(bool settle, std::vector<int>& codes);
  // Takes in the paste's text from the start of `pending_`, up to its end mark; returns the
  // bytes used, or 0 to wait for more.
  std::size_t TakePaste(bool settle, std::vector<int>& codes);
  void AddToPaste(int byte);
  void EndPaste(std::vector<int>& codes);

  int escape_timeout_ms_;
  KeyFamily family_;
  std::string pending_;
  int quiet_ms_ = 0;  // time passed since the last byte while pending
  // pending_ holds a sequence that reached the length cap: from now on each new byte pushes out
  // the oldest parameter byte, so the bytes held stay bounded until the final byte (the sequence
  // is then an unknown key) or a control byte (it is dropped) or the timeout (unknown key).
  bool overlong_ = false;
  // Inside a bracketed paste: its text so far, at most kLongestPaste bytes.
  bool pasting_ = false;
  std::string paste_;
};

}  // namespace platform
