// The archive's records where they lie in the file, found with only as much of CSV as that
// takes: a record ends at a line feed outside quotes, and its race is the value of the column
// that the first record, the header, names "race". The rows themselves are the card reader's to
// read (and to report where it refuses one): a save only needs to know which races the archive
// holds and where their rows are.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "files/file_system.h"

namespace archive {

struct ArchiveRecord {
  std::int64_t begin = 0;      // its first byte in the file
  std::string_view bytes;      // the whole record, its line end included where it has one
  bool header = false;         // the first record
  std::string_view race;       // its race ("" for the header, or where it has no such column)
};

struct ArchiveShape {
  std::int64_t size = 0;
  // The last record ends with a line feed (as every record a save writes does), or the file is
  // empty: rows appended after it start a record of their own.
  bool ends_in_line_end = true;
};

// Reads `file` (open, records of one byte) from its start a large piece at a time and hands each
// record to `each`, in order; its views are valid during the call only. A line holding nothing
// but its line end is no record.
ArchiveShape ReadArchiveRecords(files::RecordFile& file,
                                const std::function<void(const ArchiveRecord&)>& each);

}  // namespace archive
