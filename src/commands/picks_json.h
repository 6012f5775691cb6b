// The five picks of the printout as the commands show them for programs: each with the bet the
// backtest names it by, the posts it names and its text.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "handicap/final_scores.h"
#include "reports/bets.h"

namespace commands {

struct Pick {
  reports::Bet bet;
  std::string BetPicks::*text;
};
inline constexpr Pick kPicks[] = {{reports::Bet::QuinielaKey, &BetPicks::QuinielaKey},
                                  {reports::Bet::PerfectaKey, &BetPicks::PerfectaKey},
                                  {reports::Bet::QuinielaBox, &BetPicks::QuinielaBox},
                                  {reports::Bet::PerfectaBox, &BetPicks::PerfectaBox},
                                  {reports::Bet::TrifectaBox, &BetPicks::TrifectaBox}};

// [{"bet": "quiniela_key", "posts": [1], "text": "1 /ALL"}, ...]; no posts for "No Bet".
nlohmann::json PicksJson(const BetPicks& picks);

}  // namespace commands
