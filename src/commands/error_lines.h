// How a subcommand says what stopped it: one line on standard error, after the program's name
// as the program's other messages have it.
#pragma once

#include <string>

#include "cards/refusal_report.h"
#include "files/runtime_error.h"

namespace commands {

using cards::kProgram;

// A data file missing from the data directory is named as a data directory is laid out with
// it, with the directory and how to lay one out; any other error as its report.
std::string RuntimeErrorLine(const files::RuntimeError& error, const std::string& directory);

}  // namespace commands
