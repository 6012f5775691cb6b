// The header row of a card or results file: which of its columns holds each name the reader
// knows. Names are matched without regard to case, in any order; a name may be left out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/csv_reader.h"
#include "cards/refusal_report.h"

namespace cards {

struct ColumnMap {
  std::vector<std::optional<std::size_t>> position;  // per known name: its column, if given
  std::size_t width = 0;                              // the header's columns
};

// An unknown name (nearly always a typo), a name given twice and an empty name are refused,
// each as a refusal of the header's row.
ColumnMap MatchColumns(const CsvRecord& header, std::span<const std::string_view> known,
                       RefusalReport& report);

// Why a row of `values` values cannot be read against a header of `columns` columns: which
// value stands in which column is not known.
std::string RowWidthMessage(std::size_t values, std::size_t columns);

// The value of known name `name` in `record`: empty where the column was left out or the row
// stops short of it.
std::string_view ValueOf(const CsvRecord& record, const ColumnMap& columns, std::size_t name);

}  // namespace cards
