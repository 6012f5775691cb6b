#include <iostream>

#include "platform/terminal_program.h"
#include "shell/command_line.h"
#include "shell/run_handicapper.h"

int main(int argc, char** argv) {
  const CommandLine line =
      ParseCommandLine(ProgramName::kHandicapper, argc, argv, std::cout, std::cerr);
  if (line.exit_status) return *line.exit_status;
  return platform::RunOnTerminal("handicapper", line.directory, /*with_printer=*/true,
                                 [](platform::Platform& machine) { return RunHandicapper(machine); });
}
