// The five bets, the top pick and the market's favourite as the backtest judges them: the
// tickets each one buys, how many tickets that is, and the chance that as many tickets chosen at
// random would hold a winner (the baseline).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "cards/finish.h"

namespace reports {

enum class Bet {
  TopPick,
  QuinielaKey,
  PerfectaKey,
  QuinielaBox,
  PerfectaBox,
  TrifectaBox,
  Favourite
};

inline constexpr Bet kBets[] = {Bet::TopPick,     Bet::QuinielaKey, Bet::PerfectaKey,
                                Bet::QuinielaBox, Bet::PerfectaBox, Bet::TrifectaBox,
                                Bet::Favourite};

// "top_pick", "quiniela_key", ...
std::string_view BetName(Bet bet);

// The pool whose pay-off pays the bet.
cards::Payoff PoolOf(Bet bet);

// Tickets of the bet in a race of `dogs` dogs; `boxed` is the number of posts in a box.
long Tickets(Bet bet, int dogs, int boxed);

// Every ticket of the bet's kind the race has: dogs to win, pairs either way round, pairs in
// order, or triples in order.
long PossibleTickets(Bet bet, int dogs);

// The chance that `tickets` of the bet's kind, chosen at random among the possible ones, hold
// the one that wins: tickets / PossibleTickets. 0 where the race has no such ticket.
double RandomHitChance(Bet bet, int dogs, long tickets);

// The tickets the bet buys among the posts that run: `key` is the post of the top pick and the
// favourite (and of the key bets), `box` the box's posts. A ticket naming a post that does not
// run is not bought, as the track refunds it.
std::vector<cards::Ticket> TicketsOf(Bet bet, int key, std::span<const int> box,
                                     std::span<const int> runners);

// The posts a pick of the printout names, in its order: "3 /ALL" names 3, "3 - 5 - 1" names 3,
// 5 and 1, "No Bet" none.
std::vector<int> PickedPosts(std::string_view pick);

}  // namespace reports
