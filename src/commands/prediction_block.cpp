#include "commands/prediction_block.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "cards/card_reader.h"

namespace commands {
namespace {


// A figure as printf writes it, right-aligned in `width`, onto `text`; "-" where there is none.
void PutColumn(std::string& text, const char* format, double value, int width) {
  char figure[64] = "-";
  int length = 1;
  if (std::isfinite(value)) {
    length = std::min(std::snprintf(figure, sizeof figure, format, value),
                      static_cast<int>(sizeof figure) - 1);
  }
  if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
  text.append(figure, static_cast<std::size_t>(length));
}

int PostAt(const Race& race, int dog) { return cards::PostNumber(race.Dogs[dog + 1].Post); }

// "1-3 12.3 %  3-1 9.9 %  ..."
void PutOrders(std::string& text, const Race& race, std::span<const chances::Order> orders,
               int places) {
  for (std::size_t k = 0; k < orders.size(); ++k) {
    if (k > 0) text += "  ";
    for (int place = 0; place < places; ++place) {
      if (place > 0) text += '-';
      text += std::to_string(PostAt(race, orders[k].dogs[place]));
    }
    PutColumn(text, " %.1f %%", orders[k].chance * 100, 0);
  }
}

}  // namespace

std::string PredictionBlock(const Race& race, const chances::RacePrediction& prediction,
                            const chances::StakeOptions& stakes) {
  char header[96];
  std::snprintf(header, sizeof header, " %-6s%-17s%11s%11s%9s%9s%10s\r\n", "Post", "Dog",
                "Chance", "Fair odds", "Odds", "Edge", "Stake");
  std::string text = " Chances by the model\r\n";
  text += header;
  bool priced = false;
  for (std::size_t j = 0; j < prediction.dogs.size(); ++j) {
    const chances::DogPrediction& dog = prediction.dogs[j];
    priced = priced || std::isfinite(dog.odds);
    std::string post = std::to_string(PostAt(race, static_cast<int>(j)));
    post.resize(6, ' ');
    std::string name(race.Dogs[j + 1].Name.view());
    name.resize(17, ' ');
    text += ' ';
    text += post;
    text += name;
    PutColumn(text, "%.1f %%", dog.chance * 100, 11);
    PutColumn(text, "%.2f", dog.fair_odds, 11);
    PutColumn(text, "%.2f", dog.odds, 9);
    PutColumn(text, "%+.1f %%", dog.edge * 100, 9);
    PutColumn(text, "%.2f", dog.stake, 10);
    text += "\r\n";
  }
  text += " Likeliest perfectas: ";
  PutOrders(text, race, prediction.perfectas, 2);
  text += "\r\n Likeliest trifectas: ";
  PutOrders(text, race, prediction.trifectas, 3);
  text += "\r\n";
  if (priced) {
    text += " Stakes: ";
    PutColumn(text, "%g", stakes.kelly, 0);
    text += " of Kelly's, of a bank of ";
    PutColumn(text, "%.2f", stakes.bank, 0);
    text += "\r\n";
  }
  text += " \r\n";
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
