// What a winning ticket would have paid had the user's own tickets been in the pool. A pool pays
// its winners what is left after the track's take-out, shared in proportion to the money on each
// winning ticket; in a dead heat the pool is first split equally between the winning tickets.
// So a 2-unit ticket pays D = 2 (1 - t) P / (m W), where P is the pool, t the take-out, m the
// number of winning tickets and W the money on this one. From the pay-off and the pool given,
// W = 2 (1 - t) P / (m D); with the user's stake U added to the pool, u of it on this ticket,
// the ticket pays 2 (1 - t) (P + U) / (m (W + u)). No breakage and no least pay-off are
// applied; with no stake of the user's the pay-off is the one given.
#pragma once

namespace reports {

// The share of each pool the track keeps: a parameter of the model, the common rate.
inline constexpr double kTakeOut = 0.18;

struct PoolMoney {
  double pool = 0;        // the money bet in the pool, the user's left out
  int winning = 1;        // the pool's winning tickets
  double user_total = 0;  // the user's stake in the pool
};

// The pay-off of a 2-unit ticket that paid `payoff`, with `user_on_ticket` of the user's on it.
double PaidWithStake(double payoff, double user_on_ticket, const PoolMoney& pool,
                     double take_out = kTakeOut);

}  // namespace reports
