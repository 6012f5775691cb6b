/*
 * Builds a JSON array from a race's picks, one object for each kPicks entry, in table order.
 */
#include "commands/picks_json.h"

#include <vector>

namespace commands {

nlohmann::json PicksJson(const handicap::BetPicks& picks) {
  nlohmann::json list = nlohmann::json::array();
  for (const Pick& pick : kPicks) {
    const std::string& text = picks.*pick.text;
    // PickedPosts is never given the kNoBet text.
    list.push_back(
        {{"bet", std::string(reports::BetName(pick.bet))},
         {"posts", text == handicap::kNoBet ? std::vector<int>{} : reports::PickedPosts(text)},
         {"text", text}});
  }
  return list;
}

}  // namespace commands
