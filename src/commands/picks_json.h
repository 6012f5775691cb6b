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
  std::string handicap::BetPicks::*text;
};
inline constexpr Pick kPicks[] = {{reports::Bet::QuinielaKey, &handicap::BetPicks::QuinielaKey},
                                  {reports::Bet::PerfectaKey, &handicap::BetPicks::PerfectaKey},
                                  {reports::Bet::QuinielaBox, &handicap::BetPicks::QuinielaBox},
                                  {reports::Bet::PerfectaBox, &handicap::BetPicks::PerfectaBox},
                                  {reports::Bet::TrifectaBox, &handicap::BetPicks::TrifectaBox}};

// [{"bet": "quiniela_key", "posts": [1], "text": "1 /ALL"}, ...]; no posts for "No Bet".
nlohmann::json PicksJson(const handicap::BetPicks& picks);

}  // namespace commands
