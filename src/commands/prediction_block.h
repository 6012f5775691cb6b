// predict --model's figures of one race: in the text, a block after the race's printout; in the
// JSON, fields of each dog and of the race.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "chances/kelly.h"
#include "chances/race_prediction.h"
#include "race/race.h"

namespace commands {

// Lines ending in CR LF, as the printout's do.
std::string PredictionBlock(const race::Race& race, const chances::RacePrediction& prediction,
                            const chances::StakeOptions& stakes);

// `chance`, `fair_odds` and, at today's odds, `edge` and `stake` of the field's dog `dog`.
void AddDogPrediction(nlohmann::json& dog_object, const chances::DogPrediction& dog);
// The race's likeliest `orders`, each its bet, its posts and its chance.
void AddRacePrediction(nlohmann::json& race_object, const race::Race& race,
                       const chances::RacePrediction& prediction);

}  // namespace commands
