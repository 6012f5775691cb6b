// mkdata DIR: lays out a data directory with the default data files, never overwriting one.
#include <iostream>

#include "data_layout/data_layout.h"
#include "command_line/command_line.h"

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(ProgramName::kMkdata, argc, argv, std::cout, std::cerr);
  if (line.exit_status) return *line.exit_status;
  const bool laid_out = data_layout::LayOutDataDirectory(line.directory, true);
  // The layout's lines went to the C library's standard output, which std::cout shares.
  return OutputWritten(ProgramName::kMkdata, std::cout, std::cerr) && laid_out ? 0 : 1;
}
