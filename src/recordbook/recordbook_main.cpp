#include <iostream>

#include "platform/terminal_program.h"
#include "recordbook/run_recordbook.h"
#include "command_line/command_line.h"

int main(int argc, char** argv) {
  const CommandLine line =
      ParseCommandLine(ProgramName::kRecordbook, argc, argv, std::cout, std::cerr);
  if (line.exit_status) return *line.exit_status;
  if (!IsDataDirectory(ProgramName::kRecordbook, line.directory, std::cerr)) return 1;
  // recordbook prints nothing: no printer device is opened and no printer file is made.
  return platform::RunOnTerminal("recordbook", line.directory, /*with_printer=*/false,
                                 [](platform::Platform& machine) { return RunRecordbook(machine); });
}
