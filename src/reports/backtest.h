// The backtest's figures: how each bet and the top pick did over the races that have a result,
// beside what as many tickets chosen at random would have done, and the money where the
// results give pay-offs.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reports/bets.h"
#include "cards/results_reader.h"
#include "reports/wilson_interval.h"

namespace reports {

// What the engine advised for one race: slots of the race (1..dogs).
struct RaceAdvice {
  int dogs = 0;
  int top = 0;                       // the top pick
  double margin = 0;                 // its final score over the second's, before rounding
  bool keyed = false;                // the key bets were made
  std::vector<int> box;              // the boxed slots; empty: the box bets were not made
  bool trifecta_boxed = false;       // a box of three or more
};

struct Tally {
  long races = 0;  // races where it was a bet
  long hits = 0;
  double chance_sum = 0;  // the random baseline's chances, summed over those races
  long money_races = 0;   // of them, those with the pay-off given
  double cost = 0;
  double returned = 0;
  std::vector<double> running_profit;  // after each money race

  std::optional<double> HitRate() const;
  std::optional<Interval> HitInterval() const { return WilsonInterval(hits, races); }
  std::optional<double> Baseline() const;
  std::optional<double> Roi() const;
};

inline constexpr std::array<double, 4> kMarginBands = {0, 10, 25, 50};  // lower ends
inline constexpr const char* kMarginBandNames[] = {"0-10", "10-25", "25-50", "50+"};

struct BacktestFigures {
  long races = 0;    // races with a result
  long skipped = 0;  // card races without one
  std::array<Tally, std::size(kBets)> bets;
  std::array<Tally, kMarginBands.size()> margins;  // the top pick's, by margin
};

// The pay-off column that pays the bet.
cards::Payoff PayoffOf(Bet bet);
// Whether the advice made the bet.
bool Made(Bet bet, const RaceAdvice& advice);

class Backtest {
 public:
  void Add(const RaceAdvice& advice, const cards::RaceResult& result);
  void Skip() { ++figures_.skipped; }
  const BacktestFigures& figures() const { return figures_; }

 private:
  BacktestFigures figures_;
};

}  // namespace reports
