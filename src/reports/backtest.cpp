#include "reports/backtest.h"

namespace reports {
namespace {

std::size_t BandOf(double margin) {
  std::size_t band = 0;
  for (std::size_t i = 0; i < kMarginBands.size(); ++i) {
    if (margin >= kMarginBands[i]) band = i;
  }
  return band;
}

}  // namespace

std::optional<double> Tally::HitRate() const {
  if (races == 0) return std::nullopt;
  return static_cast<double>(hits) / static_cast<double>(races);
}

std::optional<double> Tally::Baseline() const {
  if (races == 0) return std::nullopt;
  return chance_sum / static_cast<double>(races);
}

std::optional<double> Tally::Roi() const {
  if (money_races == 0 || cost <= 0) return std::nullopt;
  return (returned - cost) / cost;
}

cards::Payoff PayoffOf(Bet bet) {
  switch (bet) {
    case Bet::TopPick:
      return cards::Payoff::Win;
    case Bet::QuinielaKey:
    case Bet::QuinielaBox:
      return cards::Payoff::Quiniela;
    case Bet::PerfectaKey:
    case Bet::PerfectaBox:
      return cards::Payoff::Perfecta;
    case Bet::TrifectaBox:
      return cards::Payoff::Trifecta;
  }
  return cards::Payoff::Win;
}

bool Made(Bet bet, const RaceAdvice& advice) {
  switch (bet) {
    case Bet::TopPick:
      return true;
    case Bet::QuinielaKey:
    case Bet::PerfectaKey:
      return advice.keyed;
    case Bet::QuinielaBox:
    case Bet::PerfectaBox:
      return !advice.box.empty();
    case Bet::TrifectaBox:
      return advice.trifecta_boxed;
  }
  return false;
}

void Backtest::Add(const RaceAdvice& advice, const cards::RaceResult& result) {
  ++figures_.races;
  const FinishOrder finish{result.first, result.second, result.third};
  const int boxed = static_cast<int>(advice.box.size());
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Bet bet = kBets[i];
    if (!Made(bet, advice)) continue;
    const bool hit = Hits(bet, advice.top, advice.box, finish);
    const double chance = RandomHitChance(bet, advice.dogs, boxed);
    const auto count = [&](Tally& tally) {
      ++tally.races;
      tally.hits += hit ? 1 : 0;
      tally.chance_sum += chance;
    };
    Tally& tally = figures_.bets[i];
    count(tally);
    if (bet == Bet::TopPick) count(figures_.margins[BandOf(advice.margin)]);
    const auto& payoff = result.payoff[static_cast<int>(PayoffOf(bet))];
    if (!payoff) continue;
    const double cost = 2.0 * static_cast<double>(Tickets(bet, advice.dogs, boxed));
    const double returned = hit ? *payoff : 0.0;
    ++tally.money_races;
    tally.cost += cost;
    tally.returned += returned;
    tally.running_profit.push_back(tally.returned - tally.cost);
  }
}

}  // namespace reports
