// The backtest's figures: how each bet, the top pick and the market's favourite did over the
// races that have a result, beside what as many tickets chosen at random would have done, and
// the money where the results give pay-offs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cards/results_reader.h"
#include "chances/chance_scores.h"
#include "reports/bets.h"
#include "reports/race_bootstrap.h"
#include "reports/stake_impact.h"
#include "reports/wilson_interval.h"

namespace reports {

// What the engine advised for one race, by posts.
struct RaceAdvice {
  std::vector<int> posts;          // the posts of the dogs it rated, rising
  std::vector<std::int32_t> odds;  // today's odds of each in hundredths; 0: not known
  int top = 0;                     // the top pick's post
  double margin = 0;               // its final score over the second's, before rounding
  bool keyed = false;              // the key bets were made
  std::vector<int> box;            // the boxed posts; empty: the box bets were not made
  bool trifecta_boxed = false;     // a box of three or more
};

struct Tally {
  long races = 0;  // races where it was a bet
  long hits = 0;
  double chance_sum = 0;  // the random baseline's chances, summed over those races
  long money_races = 0;   // of them, those with the pay-off given
  double cost = 0;
  double returned = 0;
  std::vector<RaceMoney> money;          // each money race, in order
  std::optional<Interval> roi_interval;  // by the race bootstrap, once the figures are done

  std::optional<double> HitRate() const;
  std::optional<Interval> HitInterval() const { return WilsonInterval(hits, races); }
  std::optional<double> Baseline() const;
  std::optional<double> Roi() const;
};

inline constexpr std::array<double, 4> kMarginBands = {0, 10, 25, 50};  // lower ends
inline constexpr const char* kMarginBandNames[] = {"0-10", "10-25", "25-50", "50+"};

// How the chances of a model did, where the backtest was given one.
struct ChancesFigures {
  chances::ChanceScores scores;
  int parts = 0;  // the walk-forward's parts; 0: the races the model was not fitted on
};

struct BacktestFigures {
  long races = 0;    // races with a result
  long skipped = 0;  // card races without one
  std::array<Tally, std::size(kBets)> bets;
  std::array<Tally, kMarginBands.size()> margins;  // the top pick's, by margin
  long without_odds = 0;      // races left out of the favourite's: a runner without odds
  bool stake_impact = false;  // the pay-offs worked out with the user's tickets in the pools
  std::optional<ChancesFigures> chances;
};

// Whether the advice made the bet (the favourite's is made where the odds name one).
bool Made(Bet bet, const RaceAdvice& advice);
// The runner with the lowest odds, the lower post on a tie; 0 where a runner has none.
int FavouriteOf(const RaceAdvice& advice, std::span<const int> runners);
// Whether the bet hit in the race, as the backtest counts it; none where it was no bet there
// (not made, or every ticket refunded).
std::optional<bool> HitOf(Bet bet, const RaceAdvice& advice, const cards::RaceResult& result);

struct BacktestOptions {
  bool stake_impact = false;  // the user's tickets added to the pools (their sizes given)
  double take_out = kTakeOut;
};

class Backtest {
 public:
  explicit Backtest(BacktestOptions options = {});
  // A race's advice against its result: tickets naming a scratched post are refunded, and the
  // baselines count the runners.
  void Add(const RaceAdvice& advice, const cards::RaceResult& result);
  void Skip() { ++figures_.skipped; }
  // The figures with each return on investment's interval.
  const BacktestFigures& Finish();

 private:
  BacktestOptions options_;
  BacktestFigures figures_;
};

}  // namespace reports
