/*
 * Fills in the data directory's own archive and results file for commands run without CARD and
 * RESULTS. TakeRecordFiles leaves the options alone when both are given and otherwise copies in
 * the paths FindRecordFiles returns. The archive is looked for first, so a directory with neither
 * file gets the message about saving races.
 */
#include "commands/record_files.h"

#include "archive/archive_rows.h"
#include "archive/results_file.h"
#include "cards/refusal_report.h"

namespace commands {

std::optional<RecordFiles> FindRecordFiles(const std::string& dir, files::FileSystem& file_system,
                                           std::ostream& err) {
  files::DataDirectory directory(file_system, dir);
  if (directory.ActualName(archive::kArchiveFileName).empty()) {
    err << cards::kProgram << ": " << dir << " holds no races yet: every race a save stores is kept in "
        << archive::kArchiveFileName << "\n";
    return std::nullopt;
  }
  if (directory.ActualName(archive::kResultsFileName).empty()) {
    err << cards::kProgram << ": " << dir << " holds no results yet: enter each race's with '"
        << cards::kProgram << " result RACE FIRST SECOND THIRD' (" << archive::kResultsFileName
        << ")\n";
    return std::nullopt;
  }
  return RecordFiles{directory.PathOf(archive::kArchiveFileName),
                     directory.PathOf(archive::kResultsFileName)};
}

bool TakeRecordFiles(CommandOptions& options, const char* command, files::FileSystem& file_system,
                     std::ostream& err, int& status) {
  // The two differ only when exactly one is given, a usage error, hence status 2 and the pointer
  // to --help.
  if (options.card.empty() != options.results.empty()) {
    err << cards::kProgram << ": " << command
        << ": give CARD and RESULTS both, or neither for the data directory's own "
        << archive::kArchiveFileName << " and " << archive::kResultsFileName << "\nTry '"
        << cards::kProgram << " " << command << " --help'.\n";
    status = 2;
    return false;
  }
  // Both are given or both are empty by now, so testing one is enough. `status` is left untouched
  // on success.
  if (!options.card.empty()) return true;
  const std::optional<RecordFiles> record = FindRecordFiles(options.dir, file_system, err);
  if (!record) {
    status = 1;
    return false;
  }
  options.card = record->races;
  options.results = record->results;
  return true;
}

}  // namespace commands
