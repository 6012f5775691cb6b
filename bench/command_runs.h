// The programs measured as a user runs them: a child process, timed from outside, with the most
// memory it held at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct CommandRun {
  double seconds = 0;
  std::size_t peak_bytes = 0;  // the largest resident set, as the kernel counted it
};

// Runs `arguments` (the program's path first) on the processors the bench may run on, its
// standard output thrown away and its standard error into the file `log`. Ends the bench,
// naming the log, when the program does not end with status 0.
CommandRun RunCommand(const std::vector<std::string>& arguments, const std::string& log);

// The bench started as the small process that measures one program: its exit status, or -1
// when it was started as the bench. First thing in main.
int MeasureCommand(int argc, char** argv);

// Ends the bench with a message when `ok` is false.
void Check(bool ok, const std::string& what);

}  // namespace bench
