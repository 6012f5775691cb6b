// How a race finished, as its result gives it, and the tickets of each pool that the finish
// makes good. A dead heat puts two posts in one place; every order of them counts, so a dead
// heat for first makes both dogs winners and both perfecta orders of them good.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace cards {

// The pools a result pays, in the order of their columns.
enum class Payoff { Win, Quiniela, Perfecta, Trifecta };
inline constexpr int kPayoffs = 4;

// The number of posts a ticket of the pool names.
int PostsOf(Payoff pool);

// The posts a ticket names: one to win, two either way round for a quiniela (kept rising), two
// in order for a perfecta, three in order for a trifecta; 0 past the pool's.
struct Ticket {
  std::array<int, 3> posts{};
  bool operator==(const Ticket&) const = default;
};
// The ticket of the pool on the first posts of `posts`, which holds at least PostsOf(pool).
Ticket TicketOf(Payoff pool, std::span<const int> posts);

// One place of the finish: a post, two in a dead heat, or none where a dead heat before it took
// the place.
struct Place {
  std::array<int, 2> posts{};
  int count = 0;
  std::span<const int> Posts() const {
    return std::span(posts).first(static_cast<std::size_t>(count));
  }
};
using Finish = std::array<Place, 3>;

// The pool's tickets that some order of the dead heats makes good, each once, in the order the
// posts are written (the order their pay-offs are given in). None where the finish has too few
// posts for the pool.
std::vector<Ticket> WinningTickets(const Finish& finish, Payoff pool);

}  // namespace cards
