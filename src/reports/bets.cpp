/*
 * Spells out the tickets a bet buys, and measures them against every ticket of the same kind.
 * PoolOf links the two sides: PossibleTickets counts by the pool it gives, and TicketsOf uses it
 * to know how many posts a ticket names. Tickets works from sizes alone, while TicketsOf builds
 * the tickets and then drops those naming a post that doesn't run, so its list can be shorter than
 * the count.
 */
#include "reports/bets.h"

#include <algorithm>

namespace reports {
namespace {

// One of n and n - 1 is even, so the division is exact: 5 posts make 10 pairs, and 0 or 1 make
// none.
long Pairs(long n) { return n * (n - 1) / 2; }
long OrderedPairs(long n) { return n * (n - 1); }
long OrderedTriples(long n) { return n * (n - 1) * (n - 2); }

bool Runs(std::span<const int> runners, int post) {
  return std::find(runners.begin(), runners.end(), post) != runners.end();
}

void Add(std::vector<cards::Ticket>& tickets, cards::Payoff pool,
         std::initializer_list<int> posts) {
  tickets.push_back(cards::TicketOf(pool, std::span(posts.begin(), posts.size())));
}

}  // namespace

std::string_view BetName(Bet bet) {
  switch (bet) {
    case Bet::TopPick:
      return "top_pick";
    case Bet::QuinielaKey:
      return "quiniela_key";
    case Bet::PerfectaKey:
      return "perfecta_key";
    case Bet::QuinielaBox:
      return "quiniela_box";
    case Bet::PerfectaBox:
      return "perfecta_box";
    case Bet::TrifectaBox:
      return "trifecta_box";
    case Bet::Favourite:
      return "favourite";
  }
  // Reached only by a value outside the enum, as the switch names each bet.
  return "";
}

cards::Payoff PoolOf(Bet bet) {
  switch (bet) {
    case Bet::TopPick:
    case Bet::Favourite:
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

long Tickets(Bet bet, int dogs, int boxed) {
  switch (bet) {
    case Bet::TopPick:
    case Bet::Favourite:
      return 1;
    case Bet::QuinielaKey:
      return dogs - 1;
    case Bet::PerfectaKey:
      return 2L * (dogs - 1);
    case Bet::QuinielaBox:
      return Pairs(boxed);
    case Bet::PerfectaBox:
      return OrderedPairs(boxed);
    case Bet::TrifectaBox:
      return OrderedTriples(boxed);
  }
  return 0;
}

long PossibleTickets(Bet bet, int dogs) {
  switch (PoolOf(bet)) {
    case cards::Payoff::Win:
      return dogs;
    case cards::Payoff::Quiniela:
      return Pairs(dogs);
    case cards::Payoff::Perfecta:
      return OrderedPairs(dogs);
    case cards::Payoff::Trifecta:
      return OrderedTriples(dogs);
  }
  return 0;
}

double RandomHitChance(Bet bet, int dogs, long tickets) {
  const long possible = PossibleTickets(bet, dogs);
  if (possible <= 0) return 0;
  // The clamp keeps the chance within 0 and 1, and needs the check above, as its upper bound may
  // not lie below 0. A quiniela box of 3 among 8 dogs buys 3 of 28 pairs, about 0.107.
  return static_cast<double>(std::clamp(tickets, 0L, possible)) / static_cast<double>(possible);
}

std::vector<cards::Ticket> TicketsOf(Bet bet, int key, std::span<const int> box,
                                     std::span<const int> runners) {
  using cards::Payoff;
  std::vector<cards::Ticket> tickets;
  switch (bet) {
    case Bet::TopPick:
    case Bet::Favourite:
      Add(tickets, Payoff::Win, {key});
      break;
    case Bet::QuinielaKey:
    case Bet::PerfectaKey:
      for (const int other : runners) {
        if (other == key) continue;
        // A quiniela pays in either order, so one ticket covers the pair; a perfecta needs one for
        // each order.
        if (bet == Bet::QuinielaKey) {
          Add(tickets, Payoff::Quiniela, {key, other});
        } else {
          Add(tickets, Payoff::Perfecta, {key, other});
          Add(tickets, Payoff::Perfecta, {other, key});
        }
      }
      break;
    case Bet::QuinielaBox:
    case Bet::PerfectaBox:
    case Bet::TrifectaBox:
      for (std::size_t a = 0; a < box.size(); ++a) {
        for (std::size_t b = 0; b < box.size(); ++b) {
          // Positions are compared, not posts, so the box must name each post once, as PickedPosts
          // does. Skipping b < a leaves a quiniela box of 3 the pairs (0,1), (0,2) and (1,2).
          if (b == a || (bet == Bet::QuinielaBox && b < a)) continue;
          if (bet != Bet::TrifectaBox) {
            Add(tickets, PoolOf(bet), {box[a], box[b]});
            continue;
          }
          for (std::size_t c = 0; c < box.size(); ++c) {
            if (c != a && c != b) Add(tickets, Payoff::Trifecta, {box[a], box[b], box[c]});
          }
        }
      }
      break;
  }
  // Only the posts the pool names are checked: one for a win ticket, three for a trifecta.
  std::erase_if(tickets, [&](const cards::Ticket& ticket) {
    const int named = cards::PostsOf(PoolOf(bet));
    for (int i = 0; i < named; ++i) {
      if (!Runs(runners, ticket.posts[static_cast<std::size_t>(i)])) return true;
    }
    return false;
  });
  return tickets;
}

std::vector<int> PickedPosts(std::string_view pick) {
  std::vector<int> posts;
  for (const char c : pick) {
    // Each digit is a post by itself, and all other characters only separate.
    if (c < '0' || c > '9') continue;
    const int post = c - '0';
    // A repeated post keeps its first place: "3 - 5 - 3" gives 3, 5.
    if (std::find(posts.begin(), posts.end(), post) == posts.end()) posts.push_back(post);
  }
  return posts;
}

}  // namespace reports
