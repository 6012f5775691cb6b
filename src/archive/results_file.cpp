#include "archive/results_file.h"

#include <span>

#include "cards/results_reader.h"

namespace archive {

std::string ResultsHeader() {
  // Up to `scratched`; the pools' sizes are for a file of the track's own.
  constexpr std::size_t kColumns = 9;
  static_assert(cards::kResultColumns[kColumns - 1] == "scratched");
  std::string row;
  for (const std::string_view name : std::span(cards::kResultColumns).first(kColumns)) {
    if (!row.empty()) row += ',';
    row += name;
  }
  return row + "\r\n";
}

}  // namespace archive
