// How a subcommand says what stopped it: one line on standard error, after the program's name
// as the program's other messages have it.
#pragma once

#include <string>

#include "cards/refusal_report.h"
#include "commands/commands.h"
#include "files/runtime_error.h"

namespace commands {

using cards::kProgram;

// A data file missing from the data directory is named as a data directory is laid out with
// it, with the directory and how to lay one out; any other error as its report.
std::string RuntimeErrorLine(const files::RuntimeError& error, const std::string& directory);

// The card commands' one boundary for the run-time error that stops one: the command run, and
// an error it met said in that line (the data directory named), status 1.
using CardCommandBody = int (*)(const CommandOptions&, files::FileSystem&, const CommandStreams&);
int RunSayingRuntimeErrors(CardCommandBody body, const CommandOptions& options,
                           files::FileSystem& file_system, const CommandStreams& streams);

}  // namespace commands
