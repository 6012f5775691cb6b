// The data directory's own record where a command is given no CARD and RESULTS: the archive of
// the races saved (RACES.CSV) and the results entered for them (RESULTS.CSV).
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "commands/commands.h"
#include "files/file_system.h"

namespace commands {

// The paths of the archive and the results file of the data directory, each under its spelling
// on disk. Where one of them is not there yet, the line on `err` that says how it is made, and
// nothing.
struct RecordFiles {
  std::string races;
  std::string results;
};
std::optional<RecordFiles> FindRecordFiles(const std::string& dir, files::FileSystem& file_system,
                                           std::ostream& err);

// Takes the archive and the results file where the options give neither CARD nor RESULTS;
// false, after saying why on `err`, where they give one of them only (status 2) or where the
// data directory has not both files yet (status 1, in `status`).
bool TakeRecordFiles(CommandOptions& options, const char* command, files::FileSystem& file_system,
                     std::ostream& err, int& status);

}  // namespace commands
