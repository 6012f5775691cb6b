// The simulated races as the card and the results files hold them.
#pragma once

#include <string>

#include "simulate/race_model.h"

namespace simulate {

// The card's header row, with the race columns, and its line end.
std::string CardHeader();
// Every row of the race, each with the race's columns.
std::string CardRows(const SimulatedRace& race);

std::string ResultsHeader();
// The race, its first three posts and the four pay-offs of a 2-unit ticket.
std::string ResultRow(const SimulatedRace& race);

}  // namespace simulate
