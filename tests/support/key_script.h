// A list of keys a test types, which can go to the headless backend as PC key codes or to a
// pseudo-terminal as the bytes xterm sends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_backend.h"

namespace testing_support {

struct KeyStroke {
  int code;       // an ordinary key's character code, or a scan code when `extended`
  bool extended;
};

class KeyScript {
 public:
  KeyScript& Type(std::string_view characters);
  KeyScript& Enter() { return Code(13); }
  KeyScript& Code(int code);
  KeyScript& Press(int scan_code);
  KeyScript& Then(const KeyScript& more);

  void To(platform::HeadlessBackend& backend) const;
  // The bytes xterm sends for the keys (Enter as CR).
  std::string Xterm() const;
  // The bytes the Linux console sends (its kbd keymaps), Ctrl+F8 and Ctrl+F10 as F8 and F10.
  std::string LinuxConsole() const;
  const std::vector<KeyStroke>& strokes() const { return strokes_; }

 private:
  std::string Bytes(bool linux_console) const;
  std::vector<KeyStroke> strokes_;
};

}  // namespace testing_support
