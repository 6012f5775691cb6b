#include "commands/prediction_block.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "cards/card_reader.h"
#include "cards/joined.h"

namespace commands {
namespace {

using cards::Joined;

// A figure as printf writes it, right-aligned in `width`; "-" where there is none.
std::string Column(const char* format, double value, int width) {
  char text[64];
  if (std::isfinite(value)) {
    std::snprintf(text, sizeof text, format, value);
  } else {
    std::snprintf(text, sizeof text, "%s", "-");
  }
  char padded[80];
  std::snprintf(padded, sizeof padded, "%*s", width, text);
  return padded;
}

int PostAt(const Race& race, int dog) { return cards::PostNumber(race.Dogs[dog + 1].Post); }

// "1-3 12.3 %  3-1 9.9 %  ..."
std::string OrdersText(const Race& race, std::span<const chances::Order> orders, int places) {
  std::string text;
  for (const chances::Order& order : orders) {
    if (!text.empty()) text += "  ";
    for (int k = 0; k < places; ++k) {
      if (k > 0) text += '-';
      text += std::to_string(PostAt(race, order.dogs[k]));
    }
    text += Column(" %.1f %%", order.chance * 100, 0);
  }
  return text;
}

}  // namespace

std::string PredictionBlock(const Race& race, const chances::RacePrediction& prediction,
                            const chances::StakeOptions& stakes) {
  char header[96];
  std::snprintf(header, sizeof header, " %-6s%-17s%11s%11s%9s%9s%10s", "Post", "Dog", "Chance",
                "Fair odds", "Odds", "Edge", "Stake");
  std::vector<std::string> lines = {" Chances by the model", header};
  bool priced = false;
  for (std::size_t j = 0; j < prediction.dogs.size(); ++j) {
    const chances::DogPrediction& dog = prediction.dogs[j];
    priced = priced || std::isfinite(dog.odds);
    std::string name(race.Dogs[j + 1].Name.view());
    name.resize(17, ' ');
    lines.push_back(Joined({" ", std::to_string(PostAt(race, static_cast<int>(j))), "     ", name,
                            Column("%.1f %%", dog.chance * 100, 11),
                            Column("%.2f", dog.fair_odds, 11), Column("%.2f", dog.odds, 9),
                            Column("%+.1f %%", dog.edge * 100, 9), Column("%.2f", dog.stake, 10)}));
  }
  lines.push_back(" Likeliest perfectas: " + OrdersText(race, prediction.perfectas, 2));
  lines.push_back(" Likeliest trifectas: " + OrdersText(race, prediction.trifectas, 3));
  if (priced) {
    lines.push_back(Joined({" Stakes: ", Column("%g", stakes.kelly, 0),
                            " of Kelly's, of a bank of ", Column("%.2f", stakes.bank, 0)}));
  }
  lines.emplace_back(" ");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void AddDogPrediction(nlohmann::json& dog_object, const chances::DogPrediction& dog) {
  const auto put = [&](const char* key, double value) {
    if (std::isfinite(value)) dog_object[key] = value;
  };
  put("chance", dog.chance);
  put("fair_odds", dog.fair_odds);
  put("edge", dog.edge);
  put("stake", dog.stake);
}

void AddRacePrediction(nlohmann::json& race_object, const Race& race,
                       const chances::RacePrediction& prediction) {
  nlohmann::json orders = nlohmann::json::array();
  const auto add = [&](const char* bet, std::span<const chances::Order> list, int places) {
    for (const chances::Order& order : list) {
      std::vector<int> posts;
      for (int k = 0; k < places; ++k) posts.push_back(PostAt(race, order.dogs[k]));
      orders.push_back({{"bet", bet}, {"posts", posts}, {"chance", order.chance}});
    }
  };
  add("perfecta", prediction.perfectas, 2);
  add("trifecta", prediction.trifectas, 3);
  race_object["orders"] = orders;
}

}  // namespace commands
