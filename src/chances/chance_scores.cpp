/*
 * Scores out-of-sample chances in one pass over the rated races, then turns the gathered sums into
 * figures. A rated race's index finds its finish in the table and its entry in the markets, so
 * both must keep the same order. A race drops out of the later figures once its winner or its
 * second is unknown.
 */
#include "chances/chance_scores.h"

#include <algorithm>
#include <cmath>

#include "chances/harville.h"

namespace chances {
namespace {

// A race the value bets can be judged on: a dog with today's odds, and the win pay-off.
bool Priced(const RaceMarket& market) {
  // Missing odds are NaN, which compares false here.
  return !market.returns.empty() &&
         std::any_of(market.odds.begin(), market.odds.end(), [](double odds) { return odds > 0; });
}

}  // namespace

ChanceScores ScoreChances(const RaceTable& table, std::span<const HeldOutRace> rated,
                          std::span<const RaceMarket> markets, const ValueOptions& options) {
  ChanceScores scores;
  WinnerScore model;
  // Each public race's log-likelihoods of the winner: the model's, the public's and that of
  // 1 / n.
  std::vector<double> public_terms;
  Calibration win, second, second_harville;
  std::vector<ValueRace> value;
  for (const HeldOutRace& race : rated) {
    const std::vector<double>& chances = race.win;
    // Taken before the winner is looked at: a dead heat for first leaves the winner unknown, yet
    // its pay-offs still settle the bets.
    if (!markets.empty() && Priced(markets[race.race])) {
      value.push_back({chances, markets[race.race].odds, markets[race.race].returns});
    }
    const Finish& finish = table.finish(race.race);
    if (finish.dogs[0] == Finish::kUnknown) continue;
    const auto winner = static_cast<std::size_t>(finish.dogs[0]);
    model.Add(chances, winner);
    // Among equal chances the first dog in the field is the pick.
    const auto top = std::max_element(chances.begin(), chances.end()) - chances.begin();
    scores.top_pick_hits += static_cast<std::size_t>(top) == winner ? 1 : 0;
    for (std::size_t j = 0; j < chances.size(); ++j) win.Add(chances[j], j == winner);

    const std::span<const double> public_chances = table.public_chances(race.race);
    if (!public_chances.empty()) {
      double total = 0;
      for (double chance : public_chances) total += chance;
      // The public's chances are scaled to add up to 1: 0.5 out of a total of 1.2 counts as 0.417.
      public_terms.insert(public_terms.end(),
                          {std::log(chances[winner]), std::log(public_chances[winner] / total),
                           -std::log(static_cast<double>(chances.size()))});
    }

    if (finish.dogs[1] == Finish::kUnknown) continue;
    ++scores.second_races;
    const auto runner_up = static_cast<std::size_t>(finish.dogs[1]);
    const std::vector<double> discounted = PlaceChances(chances, 2, race.discounts);
    const std::vector<double> plain = PlaceChances(chances, 2);
    for (std::size_t j = 0; j < chances.size(); ++j) {
      second.Add(discounted[j], j == runner_up);
      second_harville.Add(plain[j], j == runner_up);
    }
  }
  scores.races = model.races();
  scores.log_loss = model.log_loss();
  scores.pseudo_r2 = model.pseudo_r2();
  scores.public_races = static_cast<long>(public_terms.size() / 3);
  if (scores.public_races > 0) {
    double sums[3] = {0, 0, 0};
    // Three terms were stored for each race, so k % 3 parts them: 0 the model, 1 the public, 2 the
    // even chances.
    for (std::size_t k = 0; k < public_terms.size(); ++k) sums[k % 3] += public_terms[k];
    scores.pseudo_r2_model = PseudoR2(sums[0], sums[2]);
    scores.pseudo_r2_public = PseudoR2(sums[1], sums[2]);
    scores.against_public = PseudoR2(sums[0], sums[1]);
    // The group size of 3 must match the terms stored for a race.
    scores.difference_interval =
        BootstrapInterval(public_terms, 3, [](std::span<const double> sums) {
          return PseudoR2(sums[0], sums[2]) - PseudoR2(sums[1], sums[2]);
        });
  }
  scores.calibration = win.Bins();
  scores.second = second.Bins();
  scores.second_harville = second_harville.Bins();
  if (!value.empty()) scores.value = ValueBets(value, options);
  return scores;
}

// The sign is ignored, so a Z of -2.5 beats 2.1. The reference points into `bins`, which must
// outlive it.
const CalibrationBin& WorstBin(const CalibrationBins& bins) {
  return *std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
    return std::abs(a.z) < std::abs(b.z);
  });
}

}  // namespace chances
