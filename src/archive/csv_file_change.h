// The two ways the archive and the results file change, each all or nothing: rows appended,
// through the data directory's change journal (a failure or a kill cuts them off again), and the
// file rewritten without the rows of some races, through a temporary file that then takes its
// name (a failure or a kill leaves the old file whole).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace archive {

// Opens the file for writing; makes it empty, under its name as spelled, where there is none.
void OpenOrMake(files::RecordFile& file);

// Where rewritten or appended bytes go.
using PutBytes = std::function<void(std::string_view bytes)>;

// A change of a CSV data file of the directory: its name, its temporary file's, and the header
// a file made new starts with (with its line end).
struct CsvDataFile {
  std::string_view name;
  std::string_view temporary_name;
  std::string header;
};

// Appends `rows` to the file, after its header where it is empty and after a line end where its
// last record has none, all or nothing: through a journal of its own. A failure before the
// journal goes leaves the file as it was and throws the run-time error; one after it (the
// directory's flush) throws it marked as coming after the change was made.
void AppendRows(files::DataDirectory& directory, const CsvDataFile& file, std::string_view rows);

// The file rewritten: every record kept but the rows of the races `dropped` names (each record
// kept handed to `kept`), then what `append` puts (rows, each with its line end); where there is
// no file, one made with its header. Returns its size. A failure leaves the old file whole.
std::int64_t RewriteRows(files::DataDirectory& directory, const CsvDataFile& file,
                         const std::function<bool(std::string_view race)>& dropped,
                         const std::function<void(std::string_view race)>& kept,
                         const std::function<void(const PutBytes& put)>& append);

// A directory run without its lock refuses every change before any file is made: error 5.
void RequireChangesAllowed(files::DataDirectory& directory);

}  // namespace archive
