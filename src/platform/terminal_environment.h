// What the environment says about the terminal a program was started on: whether there is one
// at all, its family, how long an escape sequence may take to arrive, its character set and
// whether colour is wanted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct TerminalEnvironment {
  bool interactive = false;    // standard input and output are terminals; TERM set, not "dumb"
  bool linux_console = false;  // TERM=linux
  bool rxvt = false;           // TERM=rxvt, rxvt-unicode, rxvt-unicode-256color ...
  std::optional<int> escape_delay_ms;  // ESCDELAY, when it is a valid number
  bool utf8 = true;            // the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8
  bool no_color = false;       // NO_COLOR set and not empty
};

// From the process's environment, its locale and its standard input and output.
TerminalEnvironment ReadTerminalEnvironment();

// ESCDELAY as curses reads it: a whole number of milliseconds. Anything else (empty, signs,
// letters, more than a minute) is ignored. 0 asks for no wait; it is taken as 1 ms.
std::optional<int> ParseEscapeDelay(const char* text);

// The one line an interactive program writes when it has no terminal.
std::string NeedsTerminalMessage(std::string_view program);

}  // namespace platform
