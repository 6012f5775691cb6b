// What a model says of one race to a bettor: each dog's chance, the fair odds of that chance,
// and at today's odds the bet's edge and its fractional-Kelly stake (the race's bets worked out
// together); and the likeliest finishing orders for the perfecta and the trifecta.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "chances/features.h"
#include "chances/harville.h"
#include "chances/kelly.h"
#include "chances/model.h"

namespace chances {

// How many orders of each kind are named.
inline constexpr std::size_t kOrdersNamed = 3;

// NaN where there is none: the edge and the stake without today's odds.
struct DogPrediction {
  double chance = 0;
  double fair_odds = 0;
  double odds = 0;
  double edge = 0;
  double stake = 0;  // of the bank
};

struct RacePrediction {
  std::vector<DogPrediction> dogs;  // in the field's order
  std::vector<Order> perfectas;     // the likeliest first, by the model's discounts
  std::vector<Order> trifectas;
};

// `odds` are today's odds to 1 of the field's dogs, NaN where not known.
RacePrediction PredictRace(const Model& model, std::span<const DogFeatures> dogs,
                           std::span<const double> odds, const StakeOptions& stakes);

}  // namespace chances
