// RESULTS.CSV in the data directory: how each race of the archive came out, one row a race in
// the results format, as `result` writes it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cards/results_reader.h"

namespace archive {

inline constexpr std::string_view kResultsFileName = "RESULTS.CSV";
// The results file rewritten, while a result takes the place of the race's earlier one.
inline constexpr std::string_view kResultsTempName = "results.tmp";

// The columns of a results file `result` makes: the race, its three places, the four pay-offs
// and the posts scratched (the pools' sizes are for a file of the track's own).
constexpr std::span<const std::string_view> ResultsColumns() {
  return std::span(cards::kResultColumns).first(9);
}
static_assert(ResultsColumns().back() == "scratched");

// The first row of a results file `result` makes, with its line end.
std::string ResultsHeader();

}  // namespace archive
