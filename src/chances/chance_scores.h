// How chances given out of sample did against what happened: the winners' log-loss and
// pseudo-R-squared, the likeliest dog's win rate, the same beside the public's chances where the
// card gives today's odds, the calibration of the win chances and of the chances of second place
// (by the model's discounts and by plain Harville's), and the value bets at today's odds.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "chances/held_out.h"
#include "chances/race_table.h"
#include "chances/scoring.h"
#include "chances/value_bets.h"

namespace chances {

using CalibrationBins = std::array<CalibrationBin, Calibration::kBins>;

struct ChanceScores {
  long races = 0;  // races scored: rated out of sample, with a known winner
  double log_loss = 0;
  double pseudo_r2 = 0;    // against chances of 1 / n
  long top_pick_hits = 0;  // races won by the dog the chances made likeliest

  // On the scored races whose card gives today's odds of every runner: the public's chances,
  // 1 / (odds + 1) over their sum, against 1 / n, and the model's on the same races.
  long public_races = 0;
  double pseudo_r2_public = 0;
  double pseudo_r2_model = 0;  // the model's on the public's races
  // pseudo_r2_model - pseudo_r2_public, with its interval by the race bootstrap.
  std::optional<Interval> difference_interval;
  // 1 - the model's log-likelihood / the public's: above 0 when the model did better.
  double against_public = 0;

  CalibrationBins calibration{};      // of the win chances, a dog of each race
  long second_races = 0;              // races with a known second
  CalibrationBins second{};           // of finishing second, by the discounts
  CalibrationBins second_harville{};  // by plain Harville's formula

  // On the races with today's odds of a dog and the win pay-off; none where no race has both.
  std::optional<ValueFigures> value;
};

// `markets` has one per race of the table, or is empty (no value bets).
ChanceScores ScoreChances(const RaceTable& table, std::span<const HeldOutRace> rated,
                          std::span<const RaceMarket> markets, const ValueOptions& options);

// The bin whose Z lies furthest from 0.
const CalibrationBin& WorstBin(const CalibrationBins& bins);

}  // namespace chances
