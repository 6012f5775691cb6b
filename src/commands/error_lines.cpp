/*
 * Turns a run-time error into one line and a status of 1. A missing data file gets a note on the
 * directory; other errors keep their own text.
 */
#include "commands/error_lines.h"

#include "data_layout/data_layout.h"
#include "files/file_system.h"
#include "files/missing_file.h"

namespace commands {

std::string RuntimeErrorLine(const files::RuntimeError& error, const std::string& directory) {
  if (error.number() == files::kErrorFileNotFound) {
    for (const char* name : data_layout::kDataFileNames) {
      // The note takes the layout's spelling of the name, whatever case the error had.
      if (files::SameIgnoringCase(name, error.file_name())) return files::MissingFileNote(kProgram, name, directory);
    }
  }
  return std::string(kProgram) + ": " + error.what();
}

}  // namespace commands

namespace commands {

int RunSayingRuntimeErrors(CardCommandBody body, const CommandOptions& options,
                           files::FileSystem& file_system, const CommandStreams& streams) {
  try {
    // Other exceptions pass through, so std::bad_alloc reaches RunHandicapperCommandLine.
    return body(options, file_system, streams);
  } catch (const files::RuntimeError& error) {
    streams.err << RuntimeErrorLine(error, options.dir) << '\n';
    return 1;
  }
}

}  // namespace commands
