// The life of an interactive program on the terminal it was started from: it refuses to start
// without one, then runs on a platform made of that terminal and its data directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// Without a terminal (see TerminalEnvironment::interactive) writes one line to standard error
// and returns 1, having written nothing to standard output. Otherwise returns what `run`
// returns. With a printer, a printout without a printer device goes to LPT1.PRN in the data
// directory.
int RunOnTerminal(std::string_view program, const std::string& directory, bool with_printer,
                  const std::function<int(Platform&)>& run);

}  // namespace platform
