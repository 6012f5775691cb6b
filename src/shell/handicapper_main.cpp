#include <iostream>

#include "platform/terminal_program.h"
#include "command_line/command_line.h"
#include "shell/card_commands.h"
#include "shell/run_handicapper.h"

int main(int argc, char** argv) {
  if (argc > 1 && IsCardCommand(argv[1])) return RunCardCommand(argc, argv, std::cout, std::cerr);
  const CommandLine line =
      ParseCommandLine(ProgramName::kHandicapper, argc, argv, std::cout, std::cerr);
  if (line.exit_status) return *line.exit_status;
  return platform::RunOnTerminal("handicapper", line.directory, /*with_printer=*/true,
                                 [](platform::Platform& machine) { return RunHandicapper(machine); });
}
