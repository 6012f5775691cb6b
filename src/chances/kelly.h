// Value and stakes of win bets: the fair odds of a chance, a bet's edge at the board's odds, and
// Kelly's stakes for the win bets of one race worked out together (only one dog can win, so
// each bet's stake depends on the others).
#pragma once

#include <span>
#include <vector>

namespace chances {

// The odds to 1 at which a bet on a dog of chance p neither wins nor loses in the long run.
double FairOdds(double chance);
// What a unit staked at `odds` to 1 returns beyond the stake on average: p x (odds + 1) - 1.
double Edge(double chance, double odds);

// The stakes, as fractions of the bank, of win bets on the field's dogs at their odds (to 1;
// NaN or not above 0 where a dog cannot be backed): `fraction` (0 to 1) of the stakes that
// make the bank grow fastest together. A dog with no edge worth it gets 0; together they never
// exceed the bank.
std::vector<double> KellyStakes(std::span<const double> chances, std::span<const double> odds,
                                double fraction);

}  // namespace chances
