/*
 * Passes the command line and both output streams to RunHandicapperCommandLine, with a callback
 * that runs the handicapper on a terminal for a given directory.
 */
#include <iostream>
#include <string>

#include "platform/terminal_program.h"
#include "commands/card_commands.h"
#include "shell/run_handicapper.h"

int main(int argc, char** argv) {
  return RunHandicapperCommandLine(argc, argv, std::cout, std::cerr, [](const std::string& dir) {
    return platform::RunOnTerminal("handicapper", dir, /*with_printer=*/true,
                                   [](platform::Platform& machine) { return RunHandicapper(machine); });
  });
}
