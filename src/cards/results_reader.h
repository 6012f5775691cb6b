// Reads a results file: for each race of the card its first three posts and, where given, the
// pay-off of a 2-unit ticket of each kind. A result is checked against the card it belongs to:
// its race must be there, its posts the race's own, and no post may finish twice.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/refusal_report.h"

namespace cards {

// The columns of a results file: the race, its first three posts, then the pay-offs.
inline constexpr std::array<std::string_view, 8> kResultColumns = {
    "race", "first", "second", "third", "win", "quiniela", "perfecta", "trifecta"};

// The kinds of pay-off a result may give, in their column order.
enum class Payoff { Win, Quiniela, Perfecta, Trifecta };
inline constexpr int kPayoffs = 4;

struct RaceResult {
  long row = 0;
  int first = 0;  // slots of the race (1..DogCount); 0 where not given (third of two dogs)
  int second = 0;
  int third = 0;
  std::optional<double> payoff[kPayoffs];
};

// The posts of each card race by slot (index 0 is slot 1).
using CardPosts = std::map<std::string, std::vector<std::string>>;

// The results at `path` ("-": standard input) by race name; refusals go into the report.
std::map<std::string, RaceResult> ReadResults(const std::string& path, const CardPosts& card,
                                              RefusalReport& report);
// Results held in memory.
std::map<std::string, RaceResult> ReadResultsText(const std::string& text, const CardPosts& card,
                                                  RefusalReport& report);

}  // namespace cards
