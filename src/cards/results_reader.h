// Reads a results file: for each race of the card its finish (with any dead heat), the posts
// scratched after the card was written, and where given the pay-off of a 2-unit ticket and the
// size of each pool. A result is checked against the race it belongs to: its race must be in the
// card, its posts the race's own, and no post may finish twice or both finish and be scratched.
//
// The rows can be read before the card and checked race by race as the card is read (a race is
// predicted without its scratched dogs), or all at once against the posts of a card read before.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/finish.h"
#include "cards/refusal_report.h"
#include "race/race.h"

namespace cards {

// The columns of a results file: the race, its first three places, the pay-offs, the posts
// scratched, and the pools' sizes.
inline constexpr std::array<std::string_view, 13> kResultColumns = {
    "race",     "first",     "second",   "third",         "win",           "quiniela",
    "perfecta", "trifecta",  "scratched", "win_pool",     "quiniela_pool", "perfecta_pool",
    "trifecta_pool"};

// A pay-off above this is refused: no pool pays a million for two.
inline constexpr double kGreatestPayoff = 1000000;
// A pool's size above this is refused, so that no figure worked out from it overflows.
inline constexpr double kGreatestPool = 1e12;

struct RaceResult {
  long row = 0;
  Finish finish;
  std::vector<int> scratched;  // posts of the race that did not run, as written
  // Each pool's pay-offs of a 2-unit ticket, one for each of its winning tickets in the order
  // WinningTickets gives them; empty where not given.
  std::array<std::vector<double>, kPayoffs> payoffs;
  std::array<std::optional<double>, kPayoffs> pools;  // the money bet in each pool
};

// A row of a results file as written, before it is checked against its race.
struct ResultRow {
  long row = 0;
  std::array<std::string, kResultColumns.size()> values;
};
using ResultRows = std::map<std::string, ResultRow>;  // by race name

// The rows at `path` ("-": standard input) by race; the file's refusals (its header, a race
// given twice, a row too wide) go into the report.
ResultRows ReadResultRows(const std::string& path, RefusalReport& report);
ResultRows ReadResultRowsText(const std::string& text, RefusalReport& report);

// The race's row checked against its posts (rising, as the card gives them); none when refused.
std::optional<RaceResult> CheckResult(std::string_view race, const ResultRow& row,
                                      std::span<const int> posts, RefusalReport& report);
// The refusal of a row whose race the card does not have.
void RefuseRaceNotInCard(std::string_view race, const ResultRow& row, RefusalReport& report);

// The race as if the card had left out the dogs scratched after it was written: a race is
// rated on the dogs that ran.
race::Race WithoutScratched(const race::Race& race, std::span<const int> scratched);

// The posts of each card race, rising.
using CardPosts = std::map<std::string, std::vector<int>>;

// The results at `path` ("-": standard input) checked against the card's posts, by race name;
// refusals go into the report.
std::map<std::string, RaceResult> ReadResults(const std::string& path, const CardPosts& card,
                                              RefusalReport& report);
// Results held in memory.
std::map<std::string, RaceResult> ReadResultsText(const std::string& text, const CardPosts& card,
                                                  RefusalReport& report);

}  // namespace cards
