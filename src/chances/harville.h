// The chances of finishing orders from the win chances, by Harville's formula: once the first
// is home, the second is the race among the rest with the same strengths, and so on. Plain,
// the formula over-rates favourites for the places; with discounts each later place's
// strengths are the win strengths raised to a power below 1, renormalised over the dogs left.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace chances {

// The powers of the strengths for second and for third place; 1 and 1 is plain Harville.
struct Discounts {
  double second = 1;
  double third = 1;
};

// The chance that the dogs at the places `order` of the field (2 or 3 of them) finish first,
// second (and third) in that order. `win` are the field's win chances, summing to 1.
double OrderChance(std::span<const double> win, std::span<const int> order,
                   const Discounts& discounts = {});

// Each dog's chance of finishing at `place` (1, 2 or 3).
std::vector<double> PlaceChances(std::span<const double> win, int place,
                                 const Discounts& discounts = {});

struct Order {
  std::array<int, 3> dogs{};  // places in the field; the third unused for a perfecta
  double chance = 0;
};

// The `count` likeliest orders of `places` dogs (2: perfectas, 3: trifectas), the likeliest
// first; equal chances in the order of the dogs' places.
std::vector<Order> LikeliestOrders(std::span<const double> win, int places, std::size_t count,
                                   const Discounts& discounts = {});

}  // namespace chances
