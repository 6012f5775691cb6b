/*
 * Tallies how each kind of bet did over races with known results. Add takes one race at a time: it
 * drops the scratched posts, finds the favourite, works out each bet's tickets and settles them
 * against the winning ones. A race with tickets counts towards the hit rate, but towards the money
 * only if its pay-offs are known. Finish computes the intervals on the return, so it belongs after
 * the last Add. HitOf goes through the same ticket and settling steps, so its answer agrees with
 * what Add counts.
 */
#include "reports/backtest.h"

#include <algorithm>
#include <span>
#include <thread>

namespace reports {
namespace {

// Keeps the last band whose lower end the margin reaches, which relies on kMarginBands rising. A
// margin of 10 gives band 1, 24.9 also band 1, 60 band 3; a negative one stays in band 0.
std::size_t BandOf(double margin) {
  std::size_t band = 0;
  for (std::size_t i = 0; i < kMarginBands.size(); ++i) {
    if (margin >= kMarginBands[i]) band = i;
  }
  return band;
}

struct Settled {
  bool hit = false;
  double returned = 0;
};

// What the bet's tickets won: each winning one its pay-off, with the user's stake in the pool
// where asked.
Settled Settle(const std::vector<cards::Ticket>& tickets, const std::vector<cards::Ticket>& winning,
               const std::vector<double>& payoffs, const std::optional<PoolMoney>& pool) {
  Settled settled;
  for (const cards::Ticket& ticket : tickets) {
    const auto at = std::find(winning.begin(), winning.end(), ticket);
    if (at == winning.end()) continue;
    settled.hit = true;
    const std::size_t index = static_cast<std::size_t>(at - winning.begin());
    // Pay-offs are matched to winning tickets by position. A winning ticket without one still
    // counts as a hit but returns nothing.
    if (index >= payoffs.size()) continue;
    const double payoff = payoffs[index];
    settled.returned += pool ? PaidWithStake(payoff, 2, *pool) : payoff;
  }
  return settled;
}

// The posts of the race that ran.
std::vector<int> RunnersOf(const RaceAdvice& advice, const cards::RaceResult& result) {
  // Keeps the order of advice.posts, on which the tie rule of FavouriteOf depends.
  std::vector<int> runners;
  for (const int post : advice.posts) {
    if (std::find(result.scratched.begin(), result.scratched.end(), post) ==
        result.scratched.end()) {
      runners.push_back(post);
    }
  }
  return runners;
}

// The tickets the bet bought among the runners: none where it was no bet, or every ticket was
// refunded.
std::vector<cards::Ticket> BoughtTickets(Bet bet, const RaceAdvice& advice,
                                         std::span<const int> runners, int favourite) {
  if (!Made(bet, advice)) return {};
  const int key = bet == Bet::Favourite ? favourite : advice.top;
  // Made accepts the favourite's bet in any race, so this is where a race without a named
  // favourite drops out. A top pick of 0 likewise rules out the other bets, boxes included.
  if (key == 0) return {};
  return TicketsOf(bet, key, advice.box, runners);
}

}  // namespace

std::optional<bool> HitOf(Bet bet, const RaceAdvice& advice, const cards::RaceResult& result) {
  const std::vector<int> runners = RunnersOf(advice, result);
  const std::vector<cards::Ticket> tickets =
      BoughtTickets(bet, advice, runners, FavouriteOf(advice, runners));
  if (tickets.empty()) return std::nullopt;
  // No pay-offs or pool are needed, because only `hit` is read and Settle sets it before looking
  // for a pay-off.
  return Settle(tickets, cards::WinningTickets(result.finish, PoolOf(bet)), {}, std::nullopt).hit;
}

std::optional<double> Tally::HitRate() const {
  if (races == 0) return std::nullopt;
  return static_cast<double>(hits) / static_cast<double>(races);
}

std::optional<double> Tally::Baseline() const {
  if (races == 0) return std::nullopt;
  return chance_sum / static_cast<double>(races);
}

std::optional<double> Tally::Roi() const {
  // Profit as a share of the cost: 150 returned on 120 gives 0.25. Without a money race there is
  // no figure, rather than a division by zero.
  if (money_races == 0 || cost <= 0) return std::nullopt;
  return (returned - cost) / cost;
}

bool Made(Bet bet, const RaceAdvice& advice) {
  switch (bet) {
    case Bet::TopPick:
    case Bet::Favourite:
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

int FavouriteOf(const RaceAdvice& advice, std::span<const int> runners) {
  int favourite = 0;
  std::int32_t lowest = 0;
  for (const int post : runners) {
    const auto at = std::find(advice.posts.begin(), advice.posts.end(), post);
    const std::size_t index = static_cast<std::size_t>(at - advice.posts.begin());
    const std::int32_t odds = index < advice.odds.size() ? advice.odds[index] : 0;
    // One runner without odds leaves the whole race without a favourite, since that runner might
    // have been it.
    if (odds <= 0) return 0;
    // The strict comparison keeps the first post on a tie: odds of 250, 180 and 180 on posts 1, 2
    // and 3 give post 2.
    if (favourite == 0 || odds < lowest) {
      favourite = post;
      lowest = odds;
    }
  }
  return favourite;
}

Backtest::Backtest(BacktestOptions options) : options_(options) {
  figures_.stake_impact = options.stake_impact;
}

void Backtest::Add(const RaceAdvice& advice, const cards::RaceResult& result) {
  // Numbered from 1 and raised even when no bet is made, so the numbers stored with the money are
  // positions among all the added races.
  const long race = ++figures_.races;
  const std::vector<int> runners = RunnersOf(advice, result);
  const int dogs = static_cast<int>(runners.size());
  const int favourite = FavouriteOf(advice, runners);
  if (favourite == 0) ++figures_.without_odds;
  for (std::size_t i = 0; i < std::size(kBets); ++i) {
    const Bet bet = kBets[i];
    const std::vector<cards::Ticket> tickets = BoughtTickets(bet, advice, runners, favourite);
    if (tickets.empty()) continue;
    const cards::Payoff pool = PoolOf(bet);
    const std::size_t pool_index = static_cast<std::size_t>(pool);
    const std::vector<cards::Ticket> winning = cards::WinningTickets(result.finish, pool);
    const std::vector<double>& payoffs = result.payoffs[pool_index];
    // Six tickets cost 12.
    const double cost = 2.0 * static_cast<double>(tickets.size());
    std::optional<PoolMoney> stake;
    if (options_.stake_impact && result.pools[pool_index]) {
      stake = PoolMoney{*result.pools[pool_index], static_cast<int>(winning.size()), cost};
    }
    const Settled settled = Settle(tickets, winning, payoffs, stake);
    const double chance = RandomHitChance(bet, dogs, static_cast<long>(tickets.size()));
    // Shared by the bet's tally and the top pick's margin band; the bands therefore get rates but
    // no money.
    const auto count = [&](Tally& tally) {
      ++tally.races;
      tally.hits += settled.hit ? 1 : 0;
      tally.chance_sum += chance;
    };
    Tally& tally = figures_.bets[i];
    count(tally);
    if (bet == Bet::TopPick) count(figures_.margins[BandOf(advice.margin)]);
    // Without the pay-off (or, for the stake's impact, the pool's size) the race has no money.
    if (payoffs.empty() || (options_.stake_impact && !stake)) continue;
    // These fields move together, so cost and return cover the same races. A losing race adds its
    // cost and a return of 0.
    ++tally.money_races;
    tally.cost += cost;
    tally.returned += settled.returned;
    tally.money.push_back({race, cost, settled.returned});
  }
}

const BacktestFigures& Backtest::Finish() {
  // Each bet's resamples on a thread of its own: the draws of each come from the same seed
  // whatever the threads, so the intervals do not depend on them.
  std::vector<std::thread> threads;
  for (Tally& tally : figures_.bets) {
    if (tally.money.empty()) continue;
    // Each thread touches only its own tally, so no lock is needed. The reference is to an element
    // of figures_.bets, which outlives the thread.
    threads.emplace_back([&tally] { tally.roi_interval = RoiInterval(tally.money); });
  }
  // A std::thread destroyed while still joinable ends the program, and the intervals must be
  // complete before the figures are handed out.
  for (std::thread& thread : threads) thread.join();
  return figures_;
}

}  // namespace reports
