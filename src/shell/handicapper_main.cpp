#include <iostream>

#include "platform/file_system.h"
#include "platform/terminal_backend.h"
#include "shell/card_commands.h"
#include "shell/run_handicapper.h"

int main(int argc, char** argv) {
  if (argc > 1 && IsCardCommand(argv[1])) return RunCardCommand(argc, argv, std::cout, std::cerr);
  auto backend = platform::MakeTerminalBackend();
  platform::Console console(*backend);
  platform::PosixFileSystem file_system;
  platform::DataDirectory files(file_system, ".");
  platform::Platform machine{console, files};
  return RunHandicapper(machine);
}
