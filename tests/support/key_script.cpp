#include "support/key_script.h"

#include <stdexcept>

#include "platform/key_decoder.h"

namespace testing_support {

namespace {

// The xterm sequences of the extended keys the programs use, written out from xterm's table.
struct XtermKey {
  int scan;
  const char* bytes;
};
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

}  // namespace

KeyScript& KeyScript::Type(std::string_view characters) {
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

std::string KeyScript::Xterm() const {
  std::string bytes;
  for (const KeyStroke& stroke : strokes_) {
    if (!stroke.extended) {
      bytes.push_back(static_cast<char>(stroke.code));
      continue;
    }
    bool known = false;
    for (const XtermKey& key : kXtermKeys) {
      if (key.scan == stroke.code) {
        bytes += key.bytes;
        known = true;
        break;
      }
    }
    if (!known) throw std::invalid_argument("no xterm sequence for scan code " + std::to_string(stroke.code));
  }
  return bytes;
}

}  // namespace testing_support
