#include "platform/file_system.h"
#include "platform/terminal_backend.h"
#include "shell/run_handicapper.h"

int main() {
  auto backend = platform::MakeTerminalBackend();
  platform::Console console(*backend);
  platform::PosixFileSystem file_system;
  platform::DataDirectory files(file_system, ".");
  platform::Platform machine{console, files};
  return RunHandicapper(machine);
}
