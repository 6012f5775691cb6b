/*
 * Turns a header row into a table from known name to column, through which later rows are read.
 * MatchColumns reports a bad column and goes on, so one pass covers the whole header. ValueOf must
 * be given an index into the same `known` list, since the table keeps that order.
 */
#include "cards/columns.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cards/card_text.h"

namespace cards {
namespace {

// Folds ASCII letters only; the bytes of other UTF-8 letters must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string Quoted(std::string_view name) {
  std::string quoted = "'";
  return quoted.append(ShownValue(name)).append("'");
}

}  // namespace

ColumnMap MatchColumns(const CsvRecord& header, std::span<const std::string_view> known,
                       RefusalReport& report) {
  ColumnMap columns;
  // Each slot starts empty. With `known` {id, name} and the header "Name,ID", position ends as {1,
  // 0}.
  columns.position.resize(known.size());
  columns.width = header.values.size();
  for (std::size_t column = 0; column < header.values.size(); ++column) {
    const std::string_view name = header.values[column];
    const auto found = std::find_if(known.begin(), known.end(),
                                    [&](std::string_view k) { return SameName(k, name); });
    // Tested before the lookup's result, so a blank name is reported by its column number, counted
    // from 1.
    if (name.empty()) {
      std::string message = "column ";
      message.append(std::to_string(column + 1)).append(" has no name");
      report.Add({header.line, "", "", std::move(message)});
    } else if (found == known.end()) {
      report.Add({header.line, "", "", "unknown column " + Quoted(name)});
    } else if (auto& position = columns.position[static_cast<std::size_t>(found - known.begin())];
               position) {
      // The first column keeps the name.
      report.Add({header.line, "", "", "column " + Quoted(name) + " is given twice"});
    } else {
      position = column;
    }
  }
  return columns;
}

std::string RowWidthMessage(std::size_t values, std::size_t columns) {
  return std::to_string(values) + " values where the header has " + std::to_string(columns);
}

std::string_view ValueOf(const CsvRecord& record, const ColumnMap& columns, std::size_t name) {
  const std::optional<std::size_t>& position = columns.position[name];
  if (!position || *position >= record.values.size()) return {};
  return record.values[*position];
}

}  // namespace cards
