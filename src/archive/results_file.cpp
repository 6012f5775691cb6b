/*
 * Joins the results column names with commas into one header row.
 */
#include "archive/results_file.h"

namespace archive {

std::string ResultsHeader() {
  std::string row;
  for (const std::string_view name : ResultsColumns()) {
    if (!row.empty()) row += ',';
    row += name;
  }
  return row + "\r\n";
}

}  // namespace archive
