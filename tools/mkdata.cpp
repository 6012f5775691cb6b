// mkdata DIR: lays out a data directory with the default data files, never overwriting one.
#include <iostream>

#include "data_layout/data_layout.h"
#include "command_line/command_line.h"

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(ProgramName::kMkdata, argc, argv, std::cout, std::cerr);
  if (line.exit_status) return *line.exit_status;
  return data_layout::LayOutDataDirectory(line.directory, true) ? 0 : 1;
}
