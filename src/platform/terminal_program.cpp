/*
 * Refuses to start without an interactive terminal, then builds the backend, console and data
 * directory as locals and lends them to `run` as one platform.
 */
#include "platform/terminal_program.h"

#include <cstdio>
#include <filesystem>

#include "platform/console.h"
#include "files/file_system.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_environment.h"

namespace platform {

int RunOnTerminal(std::string_view program, const std::string& directory, bool with_printer,
                  const std::function<int(Platform&)>& run) {
  if (!ReadTerminalEnvironment().interactive) {
    std::fprintf(stderr, "%s\n", NeedsTerminalMessage(program).c_str());
    return 1;
  }
  // Directory "data" gives data/LPT1.PRN; "." keeps the bare name.
  const std::string printer_file =
      directory == "." ? "LPT1.PRN" : (std::filesystem::path(directory) / "LPT1.PRN").string();
  auto backend = MakeTerminalBackend(with_printer, printer_file);
  // Declared after the backend it refers to, so it is destroyed first.
  Console console(*backend);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, directory);
  Platform machine{console, files};
  return run(machine);
}

}  // namespace platform
