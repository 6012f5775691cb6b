// Value bets: every dog whose chance makes its win bet at today's odds worth more than it costs
// by an edge, backed race after race from one bank, by flat stakes and by fractional Kelly.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "chances/kelly.h"
#include "chances/scoring.h"

namespace chances {

// A dog is a value bet when its edge is above this, unless told otherwise.
inline constexpr double kDefaultEdge = 0.05;

// One race as the bets see it: the field's win chances, today's odds to 1 (NaN where not
// known) and what a unit on each dog returned (its win pay-off over 2; 0 when it lost).
struct ValueRace {
  std::vector<double> chances;
  std::vector<double> odds;
  std::vector<double> returns;
};

struct ValueOptions {
  double edge = kDefaultEdge;  // a dog is backed when its edge is above this
  StakeOptions stakes;         // Kelly's, and the bank both ways of staking start from
};

// One way of staking, over the races: a bank starts at the options' bank and takes each
// race's bets and returns in turn.
struct Staking {
  long bets = 0;
  long hits = 0;
  // Staked and returned in units of e^unit_log of the money the bank started in: 0 unless the
  // bank grew past what a double counts well.
  double staked = 0;
  double returned = 0;
  double unit_log = 0;
  std::optional<Interval> roi_interval;  // by the race bootstrap
  double final_bank = 0;  // infinite where it grew past a double's range
  // The mean log of the bank's growth a race, log(final / start) / races; NaN once the bank
  // has gone (flat stakes can lose more than it held).
  double growth = std::numeric_limits<double>::quiet_NaN();
  // The largest fall from a high of the bank, as a share of that high.
  double max_drawdown = 0;

  std::optional<double> Roi() const;
};

struct ValueFigures {
  ValueOptions options;
  long races = 0;  // the races judged
  Staking flat;    // one unit on each value bet
  Staking kelly;   // the fraction of Kelly's stakes of the bank, the race's bets together
};

ValueFigures ValueBets(std::span<const ValueRace> races, const ValueOptions& options);

}  // namespace chances
