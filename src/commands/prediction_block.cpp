/*
 * Turns the model's figures of one race into a text table with CR LF line ends and into fields of
 * JSON objects the caller owns. The prediction counts dogs from 0 while race.Dogs is read from 1,
 * so lookups shift by one, and orders name dogs by post, not by index. A dog's figure that is not
 * finite counts as absent: the text shows "-" and the JSON leaves out the key.
 */
#include "commands/prediction_block.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "cards/card_reader.h"

namespace commands {
namespace {


// A figure to `precision` decimals as printf's %.Nf writes it, with `suffix`, right-aligned in
// `width`, onto `text`; "-" where there is none. `sign`: a + before a figure not below 0.
// (to_chars rounds as printf does, and many times faster, which a card of many races shows.)
void PutFixed(std::string& text, double value, int precision, int width, const char* suffix = "",
              bool sign = false) {
  // Room for the widest double written out in full.
  char figure[400] = "-";
  // Counts the "-" already in the buffer, so an absent figure is aligned like any other.
  std::size_t length = 1;
  if (std::isfinite(value)) {
    char* at = figure;
    // The sign bit decides, not a comparison: 0.0 becomes "+0.0", while -0.04 to one decimal stays
    // "-0.0" and gets no plus.
    if (sign && !std::signbit(value)) *at++ = '+';
    at = std::to_chars(at, figure + sizeof figure, value, std::chars_format::fixed, precision).ptr;
    length = static_cast<std::size_t>(at - figure);
    const std::size_t room = sizeof figure - length;
    // to_chars writes no terminating NUL, so the length is carried by hand, with the suffix
    // clipped to the room left.
    length += std::min(std::strlen(suffix), room);
    std::memcpy(at, suffix, length - static_cast<std::size_t>(at - figure));
  }
  // Compared as int so that a width of 0 means no padding. "12.3 %" is 6 characters and gets 5
  // spaces in a width of 11; a longer figure is kept whole and pushes the line out.
  if (static_cast<int>(length) < width) text.append(static_cast<std::size_t>(width) - length, ' ');
  text.append(figure, length);
}

// `field` cut or padded with spaces to `width`, onto `text`.
void PutPadded(std::string& text, std::string_view field, std::size_t width) {
  // Cutting first keeps the subtraction below from wrapping around when the field is longer than
  // the width.
  field = field.substr(0, width);
  text += field;
  text.append(width - field.size(), ' ');
}

int PostAt(const race::Race& race, int dog) { return cards::PostNumber(race.Dogs[dog + 1].Post); }

// "1-3 12.3 %  3-1 9.9 %  ..."
void PutOrders(std::string& text, const race::Race& race, std::span<const chances::Order> orders,
               int places) {
  for (std::size_t k = 0; k < orders.size(); ++k) {
    if (k > 0) text += "  ";
    for (int place = 0; place < places; ++place) {
      if (place > 0) text += '-';
      text += std::to_string(PostAt(race, orders[k].dogs[place]));
    }
    text += ' ';
    PutFixed(text, orders[k].chance * 100, 1, 0, " %");
  }
}

}  // namespace

std::string PredictionBlock(const race::Race& race, const chances::RacePrediction& prediction,
                            const chances::StakeOptions& stakes) {
  char header[96];
  // The widths must match those of the rows below. A header line takes 74 characters, CR LF and a
  // NUL, which fits the 96.
  std::snprintf(header, sizeof header, " %-6s%-17s%11s%11s%9s%9s%10s\r\n", "Post", "Dog",
                "Chance", "Fair odds", "Odds", "Edge", "Stake");
  std::string text = " Chances by the model\r\n";
  text += header;
  bool priced = false;
  for (std::size_t j = 0; j < prediction.dogs.size(); ++j) {
    const chances::DogPrediction& dog = prediction.dogs[j];
    // One dog with odds is enough for the stakes line after the table.
    priced = priced || std::isfinite(dog.odds);
    text += ' ';
    PutPadded(text, std::to_string(PostAt(race, static_cast<int>(j))), 6);
    PutPadded(text, race.Dogs[j + 1].Name.view(), 17);
    PutFixed(text, dog.chance * 100, 1, 11, " %");
    PutFixed(text, dog.fair_odds, 2, 11);
    PutFixed(text, dog.odds, 2, 9);
    PutFixed(text, dog.edge * 100, 1, 9, " %", true);
    PutFixed(text, dog.stake, 2, 10);
    text += "\r\n";
  }
  text += " Likeliest perfectas: ";
  PutOrders(text, race, prediction.perfectas, 2);
  text += "\r\n Likeliest trifectas: ";
  PutOrders(text, race, prediction.trifectas, 3);
  text += "\r\n";
  if (priced) {
    char kelly[32];
    // %g drops trailing zeros, so 0.25 shows as "0.25" and 1.0 as "1".
    std::snprintf(kelly, sizeof kelly, "%g", stakes.kelly);
    text += " Stakes: ";
    text += kelly;
    text += " of Kelly's, of a bank of ";
    PutFixed(text, stakes.bank, 2, 0);
    text += "\r\n";
  }
  text += " \r\n";
  return text;
}

void AddDogPrediction(nlohmann::json& dog_object, const chances::DogPrediction& dog) {
  const auto put = [&](const char* key, double value) {
    // JSON has no NaN or infinity, so the key is left out instead.
    if (std::isfinite(value)) dog_object[key] = value;
  };
  // Chance and edge go in as fractions, 0.123 where the text shows "12.3 %".
  put("chance", dog.chance);
  put("fair_odds", dog.fair_odds);
  put("edge", dog.edge);
  put("stake", dog.stake);
}

void AddRacePrediction(nlohmann::json& race_object, const race::Race& race,
                       const chances::RacePrediction& prediction) {
  nlohmann::json orders = nlohmann::json::array();
  // Both bets share one flat array, told apart by "bet", perfectas first.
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
