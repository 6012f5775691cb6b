// The five bets and the top pick as the backtest judges them: how many tickets each is, when
// it hits, and the chance that as many tickets chosen at random would hit (the baseline).
#pragma once

#include <span>
#include <string_view>

namespace reports {

enum class Bet { TopPick, QuinielaKey, PerfectaKey, QuinielaBox, PerfectaBox, TrifectaBox };

inline constexpr Bet kBets[] = {Bet::TopPick,     Bet::QuinielaKey, Bet::PerfectaKey,
                                Bet::QuinielaBox, Bet::PerfectaBox, Bet::TrifectaBox};

// "top_pick", "quiniela_key", ...
std::string_view BetName(Bet bet);

// Tickets of the bet in a race of `dogs` dogs; `boxed` is the number of posts in a box.
long Tickets(Bet bet, int dogs, int boxed);

// Every ticket of the bet's kind the race has: dogs to win, pairs either way round, pairs in
// order, or triples in order.
long PossibleTickets(Bet bet, int dogs);

// The chance that the bet's tickets, chosen at random among the possible ones, hold the one
// that wins: Tickets / PossibleTickets. 0 where the race has no such ticket.
double RandomHitChance(Bet bet, int dogs, int boxed);

struct FinishOrder {
  int first = 0;
  int second = 0;
  int third = 0;
};

// Whether the bet hits: `key` is the top pick's post (the key and top-pick bets), `box` the
// box's posts (the box bets).
bool Hits(Bet bet, int key, std::span<const int> box, const FinishOrder& finish);

}  // namespace reports
