#include "platform/file_system.h"
#include "platform/terminal_backend.h"
#include "recordbook/run_recordbook.h"

int main() {
  // recordbook prints nothing: no printer device is opened and no printer file is made.
  auto backend = platform::MakeTerminalBackend(/*with_printer=*/false);
  platform::Console console(*backend);
  platform::PosixFileSystem file_system;
  platform::DataDirectory files(file_system, ".");
  platform::Platform machine{console, files};
  return RunRecordbook(machine);
}
