// RESULTS.CSV in the data directory: how each race of the archive came out, one row a race in
// the results format, as `result` writes it.
#pragma once

#include <string>
#include <string_view>

namespace archive {

inline constexpr std::string_view kResultsFileName = "RESULTS.CSV";
// The results file rewritten, while a result takes the place of the race's earlier one.
inline constexpr std::string_view kResultsTempName = "results.tmp";

// The first row of a results file `result` makes, with its line end: the race, its three places,
// the four pay-offs and the posts scratched.
std::string ResultsHeader();

}  // namespace archive
