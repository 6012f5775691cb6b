/*
 * Gathers the terminal's traits from TERM, ESCDELAY, NO_COLOR, the locale and the two standard
 * descriptors into one plain struct. Each trait is worked out on its own, so the family flags can
 * be set even when the run is not interactive. Reading the locale changes process-wide state for a
 * moment, so do it before other threads depend on it.
 */
#include "platform/terminal_environment.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr int kLongestEscapeDelayMs = 60000;

bool LocaleIsUtf8() {
  // The C library's character functions keep the "C" locale the programs were written for;
  // the user's locale is asked for its character set only.
  const char* set = std::setlocale(LC_CTYPE, "");
  // Stays false when the user's locale cannot be set.
  bool utf8 = false;
  if (set != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                  std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

std::optional<int> ParseEscapeDelay(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    value = value * 10 + (*c - '0');
    // Checked at every digit, so value never passes 600009 and cannot overflow however long the
    // text is. "60000" is accepted, "60001" is not, and "0050" gives 50.
    if (value > kLongestEscapeDelayMs) return std::nullopt;
  }
  return value == 0 ? 1 : static_cast<int>(value);
}

TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment environment;
  const char* term = std::getenv("TERM");
  const bool has_term = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  environment.interactive = has_term && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  environment.linux_console = term != nullptr && std::strcmp(term, "linux") == 0;
  // Compares four characters only, so longer names with this prefix match too.
  environment.rxvt = term != nullptr && std::strncmp(term, "rxvt", 4) == 0;
  environment.escape_delay_ms = ParseEscapeDelay(std::getenv("ESCDELAY"));
  environment.utf8 = LocaleIsUtf8();
  const char* no_color = std::getenv("NO_COLOR");
  environment.no_color = no_color != nullptr && *no_color != '\0';
  return environment;
}

std::string NeedsTerminalMessage(std::string_view program) {
  return std::string(program) +
         ": needs a terminal (standard input and output must be one, and TERM set and not "
         "\"dumb\")";
}

}  // namespace platform
