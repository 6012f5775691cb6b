/*
 * Recovers the money on a ticket from its pay-off, then reprices it with the user's stakes added.
 */
#include "reports/stake_impact.h"

namespace reports {

double PaidWithStake(double payoff, double user_on_ticket, const PoolMoney& pool, double take_out) {
  if (payoff <= 0 || pool.winning < 1) return 0;
  const double kept = 1 - take_out;
  const double shares = static_cast<double>(pool.winning);
  // A pay-off of 10 from a pool of 1000 at 0.18 gives 1640 / 10 = 164.
  const double public_on_ticket = 2 * kept * pool.pool / (shares * payoff);
  const double on_ticket = public_on_ticket + user_on_ticket;
  if (on_ticket <= 0) return payoff;
  return 2 * kept * (pool.pool + pool.user_total) / (shares * on_ticket);
}

}  // namespace reports
