// The pari-mutuel pools of today's race. The public's chances, bent by the long-shot bias, are
// the win pool's shares; the other pools' share on each finishing order follows from them by
// Harville's formula, each later place a race of the dogs left with flatter strengths (the win
// shares raised to the place's discount). The track keeps the take-out of every pool; a 2-unit
// ticket on a winning combination pays 2 x (its part of the pool after the take-out) / (the
// money on it), cut down to the cent, where a dead heat parts the pool between two combinations.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace simulate {

class Market {
 public:
  // `chances` of the runners, summing to 1; a bias B > 0 over-bets the long shots (each share
  // goes as chance^(1 - B)), B < 0 the favourites.
  Market(std::span<const double> chances, double longshot_bias);

  std::span<const double> WinShares() const { return shares_; }
  // The share of a pool on the runners finishing first, second (and third) in that order.
  double OrderShare(std::span<const int> order) const;

 private:
  std::vector<double> shares_;
  // Each runner's strength for second and for third place: its share raised to the discount.
  std::array<std::vector<double>, 2> later_strengths_;
};

// How today's first places were run out: the runners in finishing order (at least three), and
// the place (1 to 3) where two runners dead-heated, the runner at that place and the next one;
// 0 for none.
struct Finish {
  std::vector<int> order;
  int dead_heat = 0;
};

// The pay-offs of a 2-unit ticket in each pool: one for each winning combination, two where a
// dead heat makes two, ordered by the post (given for each runner) of the dead-heated runner
// the combination places at the dead heat's place.
struct Payoffs {
  std::vector<double> win, quiniela, perfecta, trifecta;
};
Payoffs PoolPayoffs(const Market& market, const Finish& finish, std::span<const int> posts);

// The odds to 1 of a win share as the board shows them, in cents: cut down to the cent and held
// within 0.05 .. 999.99.
long OddsCents(double share);

}  // namespace simulate
