// The records a CSV reading gave, kept as plain values to be compared and printed, for the
// tests and fuzz targets of the CSV reader and the scanner.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cards/csv_reader.h"

namespace cards {

struct CsvRow {
  long line;
  std::vector<std::string> values;
  bool operator==(const CsvRow&) const = default;
};

inline void PrintTo(const CsvRow& row, std::ostream* out) {
  *out << "line " << row.line << ":";
  for (const std::string& value : row.values) *out << " [" << value << "]";
}

// What a whole reading gave.
struct CsvReading {
  std::vector<CsvRow> rows;
  std::optional<CsvProblem> problem;
  bool operator==(const CsvReading&) const = default;
};

inline void PrintTo(const CsvProblem& problem, std::ostream* out) {
  *out << "line " << problem.line << ": " << problem.message;
}

inline void PrintTo(const CsvReading& reading, std::ostream* out) {
  for (const CsvRow& row : reading.rows) {
    PrintTo(row, out);
    *out << "\n";
  }
  if (reading.problem) PrintTo(*reading.problem, out);
}

// Keeps each record in `rows`; after `stop_after` of them (0: never) asks the reading to stop.
inline CsvSink CollectRows(std::vector<CsvRow>& rows, std::size_t stop_after = 0) {
  return [&rows, stop_after](const CsvRecord& record) {
    rows.push_back({record.line, {record.values.begin(), record.values.end()}});
    return stop_after == 0 || rows.size() < stop_after;
  };
}

}  // namespace cards
