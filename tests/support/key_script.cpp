/*
 * Collects keystrokes in order and plays them either into the headless backend as key codes or out
 * as the bytes a terminal would send. The building methods append to one list and return the
 * script itself, so calls chain. Playing a script leaves the list unchanged, so one script can
 * drive both kinds of run. The byte forms share one translation, which differs only in whether the
 * Linux console's table is consulted first.
 */
#include "support/key_script.h"

#include <span>
#include <stdexcept>

#include "platform/key_decoder.h"

namespace testing_support {

namespace {

// The xterm sequences of the extended keys the programs use, written out from xterm's table.
struct XtermKey {
  int scan;
  const char* bytes;
};
// An extended key needs a row here before a script holding it can be turned into bytes; the
// console table below lists just the keys that differ.
constexpr XtermKey kXtermKeys[] = {
    {platform::scan::kF1, "\x1bOP"},      {platform::scan::kF2, "\x1bOQ"},
    {platform::scan::kF3, "\x1bOR"},      {platform::scan::kF4, "\x1bOS"},
    {platform::scan::kF5, "\x1b[15~"},    {platform::scan::kF6, "\x1b[17~"},
    {platform::scan::kF7, "\x1b[18~"},    {platform::scan::kF8, "\x1b[19~"},
    {platform::scan::kF9, "\x1b[20~"},    {platform::scan::kF10, "\x1b[21~"},
    {platform::scan::kShiftF7, "\x1b[18;2~"}, {platform::scan::kCtrlF8, "\x1b[19;5~"},
    {platform::scan::kCtrlF10, "\x1b[21;5~"}, {platform::scan::kUp, "\x1b[A"},
    {platform::scan::kDown, "\x1b[B"},    {platform::scan::kRight, "\x1b[C"},
    {platform::scan::kLeft, "\x1b[D"},    {platform::scan::kHome, "\x1b[H"},
    {platform::scan::kEnd, "\x1b[F"},     {platform::scan::kPgUp, "\x1b[5~"},
    {platform::scan::kPgDn, "\x1b[6~"},
};

// The Linux console where it differs from xterm: F1-F5 as ESC [ [ A-E, Home and End as CSI 1~
// and 4~, Shift+F7 as kbd's keymaps send it; Ctrl+F8 and Ctrl+F10 cannot be typed there, so
// they are the F8 and F10 the screens take for them.
constexpr XtermKey kLinuxConsoleKeys[] = {
    {platform::scan::kF1, "\x1b[[A"},     {platform::scan::kF2, "\x1b[[B"},
    {platform::scan::kF3, "\x1b[[C"},     {platform::scan::kF4, "\x1b[[D"},
    {platform::scan::kF5, "\x1b[[E"},     {platform::scan::kHome, "\x1b[1~"},
    {platform::scan::kEnd, "\x1b[4~"},    {platform::scan::kShiftF7, "\x1b[33~"},
    {platform::scan::kCtrlF8, "\x1b[19~"}, {platform::scan::kCtrlF10, "\x1b[21~"},
};

const char* SequenceOf(std::span<const XtermKey> table, int scan) {
  // The first match wins, and a null result tells Bytes to try the next table or give up.
  for (const XtermKey& key : table) {
    if (key.scan == scan) return key.bytes;
  }
  return nullptr;
}

}  // namespace

KeyScript& KeyScript::Type(std::string_view characters) {
  // Going through unsigned char keeps a character above 127 positive, where a signed char would
  // give a negative code.
  for (char c : characters) strokes_.push_back({static_cast<unsigned char>(c), false});
  return *this;
}

KeyScript& KeyScript::Code(int code) {
  strokes_.push_back({code, false});
  return *this;
}

KeyScript& KeyScript::Press(int scan_code) {
  strokes_.push_back({scan_code, true});
  return *this;
}

KeyScript& KeyScript::Then(const KeyScript& more) {
  strokes_.insert(strokes_.end(), more.strokes_.begin(), more.strokes_.end());
  return *this;
}

void KeyScript::To(platform::HeadlessBackend& backend) const {
  for (const KeyStroke& stroke : strokes_) {
    if (stroke.extended) {
      backend.Press(stroke.code);
    } else {
      backend.Key(stroke.code);
    }
  }
}

std::string KeyScript::Xterm() const { return Bytes(false); }

std::string KeyScript::LinuxConsole() const { return Bytes(true); }

std::string KeyScript::Bytes(bool linux_console) const {
  std::string bytes;
  for (const KeyStroke& stroke : strokes_) {
    if (!stroke.extended) {
      bytes.push_back(static_cast<char>(stroke.code));
      continue;
    }
    // On the Linux console F1 is found here as ESC [ [ A, while F9 is missing from that table and
    // falls through to xterm's ESC [ 20 ~.
    const char* sequence = linux_console ? SequenceOf(kLinuxConsoleKeys, stroke.code) : nullptr;
    if (sequence == nullptr) sequence = SequenceOf(kXtermKeys, stroke.code);
    if (sequence == nullptr) {
      // Throwing stops the test at the unknown key; leaving the key out would send a shorter
      // script that drives the program somewhere else.
      throw std::invalid_argument("no sequence for scan code " + std::to_string(stroke.code));
    }
    bytes += sequence;
  }
  return bytes;
}

}  // namespace testing_support
