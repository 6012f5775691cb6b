// The simulated races as the card, the results and the truth files hold them.
#pragma once

#include <string>

#include "simulate/race_model.h"

namespace simulate {

// The card's header row, with the race columns and today's odds, and its line end.
std::string CardHeader();
// Every row of the race, each with the race's columns, after `card`.
void AppendCardRows(std::string& card, const SimulatedRace& race);

std::string ResultsHeader();
// The race, its first three places, the pay-offs of a 2-unit ticket, the post scratched after
// the card was written and the pools' sizes.
void AppendResultRow(std::string& results, const SimulatedRace& race);

std::string TruthHeader();
// Each runner's post and its true chance of winning.
void AppendTruthRows(std::string& truth, const SimulatedRace& race);

}  // namespace simulate
