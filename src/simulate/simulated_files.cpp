#include "simulate/simulated_files.h"

#include <cmath>
#include <span>

#include "cards/card_writer.h"
#include "cards/results_reader.h"
#include "base/cp437.h"
#include "simulate/box_texts.h"

namespace simulate {
namespace {

constexpr char kLineEnd[] = "\r\n";

// A pay-off as the track posts it: cut down to the cent.
std::string PayoffText(double payoff) {
  return MoneyText(static_cast<long>(std::floor(payoff * 100)));
}

}  // namespace

std::string CardHeader() { return cards::CardHeaderRow(/*race_columns=*/true) + kLineEnd; }

std::string CardRows(const SimulatedRace& race) {
  const std::string race_part =
      cards::RaceColumns(race.name, race.header, Cp437ToUnicode);
  std::string rows;
  for (const DogEntry& dog : race.dogs) {
    cards::AppendDogRows(rows, race_part, dog, Cp437ToUnicode);
  }
  return rows;
}

std::string ResultsHeader() {
  std::string row;
  // The race, its three places and the four pay-offs: the columns a result row here fills.
  for (const std::string_view name : std::span(cards::kResultColumns).first(4 + cards::kPayoffs)) {
    if (!row.empty()) row += ',';
    row += name;
  }
  return row + kLineEnd;
}

std::string ResultRow(const SimulatedRace& race) {
  std::string row;
  cards::PutField(row, race.name);
  for (int post : race.finish) row += ',' + std::to_string(post);
  for (double payoff : {race.payoffs.win, race.payoffs.quiniela, race.payoffs.perfecta,
                        race.payoffs.trifecta}) {
    row += ',' + PayoffText(payoff);
  }
  return row + kLineEnd;
}

}  // namespace simulate
