#include "simulate/simulated_files.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/cp437.h"
#include "cards/card_writer.h"
#include "cards/results_reader.h"
#include "simulate/box_texts.h"

namespace simulate {
namespace {

constexpr char kLineEnd[] = "\r\n";

// A pay-off as the track posts it: cut down to the cent.
ShortText PayoffText(double payoff) {
  return MoneyText(static_cast<long>(std::floor(payoff * 100)));
}

// Values of one field, parted by a slash: a dead heat's two posts or two pay-offs.
template <typename Value, typename Text>
void PutParted(std::string& row, const std::vector<Value>& values, Text text) {
  row += ',';
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) row += '/';
    row += std::string_view(text(values[k]));
  }
}

}  // namespace

std::string CardHeader() {
  return cards::CardHeaderRow(/*race_columns=*/true, /*odds_column=*/true) + kLineEnd;
}

void AppendCardRows(std::string& card, const SimulatedRace& race) {
  const std::string race_part =
      cards::RaceColumns(race.name, race.header, Cp437ToUnicode);
  for (const SimulatedDog& dog : race.dogs) {
    // A dog scratched after the card was written has no odds on the board.
    const ShortText odds = dog.runs ? MoneyText(OddsCents(dog.share)) : ShortText();
    cards::AppendDogRows(card, race_part, dog.entry, Cp437ToUnicode,
                         std::string_view(odds));
  }
}

std::string ResultsHeader() {
  std::string row;
  for (const std::string_view name : cards::kResultColumns) {
    if (!row.empty()) row += ',';
    row += name;
  }
  return row + kLineEnd;
}

void AppendResultRow(std::string& results, const SimulatedRace& race) {
  cards::PutField(results, race.name);
  for (const std::vector<int>& posts : race.places) {
    PutParted(results, posts, [](int post) { return std::to_string(post); });
  }
  for (const std::vector<double>* payoffs : {&race.payoffs.win, &race.payoffs.quiniela,
                                             &race.payoffs.perfecta, &race.payoffs.trifecta}) {
    PutParted(results, *payoffs, PayoffText);
  }
  results += ',';
  if (race.scratched > 0) results += std::to_string(race.scratched);
  for (long pool : race.pools) results += ',' + std::to_string(pool);
  results += kLineEnd;
}

std::string TruthHeader() { return std::string("race,post,chance") + kLineEnd; }

void AppendTruthRows(std::string& truth, const SimulatedRace& race) {
  for (const SimulatedDog& dog : race.dogs) {
    if (!dog.runs) continue;
    cards::PutField(truth, race.name);
    truth += ',' + std::to_string(dog.post) + ',';
    // Twelve decimals, written exactly from the number's bits.
    char digits[32];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, dog.chance, std::chars_format::fixed, 12);
    truth.append(digits, written.ptr);
    truth += kLineEnd;
  }
}

}  // namespace simulate
