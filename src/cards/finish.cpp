/*
 * Finds the tickets a finish pays by listing every order its dead heats allow and cutting a ticket
 * from the front of each. Orders makes the list, TicketOf brings a ticket to its one standard
 * form, and WinningTickets drops the repeats.
 */
#include "cards/finish.h"

#include <algorithm>
#include <utility>

namespace cards {
namespace {

// Every order of the finish's posts: each dead heat both ways round, the posts as written first.
void Orders(const Finish& finish, std::size_t place, std::vector<int>& order,
            std::vector<std::vector<int>>& orders) {
  if (place == finish.size()) {
    orders.push_back(order);
    return;
  }
  const std::span<const int> posts = finish[place].Posts();
  if (posts.size() < 2) {
    order.insert(order.end(), posts.begin(), posts.end());
    Orders(finish, place + 1, order, orders);
    // `order` is shared by the whole recursion, so each level removes what it added before it
    // returns.
    order.resize(order.size() - posts.size());
    return;
  }
  // With 2/7 first, nothing second and 4 third, this gives 2 7 4 and then 7 2 4.
  for (const auto& [a, b] : {std::pair(posts[0], posts[1]), std::pair(posts[1], posts[0])}) {
    order.push_back(a);
    order.push_back(b);
    Orders(finish, place + 1, order, orders);
    order.resize(order.size() - 2);
  }
}

}  // namespace

int PostsOf(Payoff pool) {
  switch (pool) {
    case Payoff::Win:
      return 1;
    case Payoff::Quiniela:
    case Payoff::Perfecta:
      return 2;
    case Payoff::Trifecta:
      return 3;
  }
  return 1;
}

Ticket TicketOf(Payoff pool, std::span<const int> posts) {
  Ticket ticket;
  const int named = PostsOf(pool);
  std::copy_n(posts.begin(), named, ticket.posts.begin());
  if (pool == Payoff::Quiniela && ticket.posts[0] > ticket.posts[1]) {
    std::swap(ticket.posts[0], ticket.posts[1]);
  }
  return ticket;
}

std::vector<Ticket> WinningTickets(const Finish& finish, Payoff pool) {
  std::vector<int> order;
  std::vector<std::vector<int>> orders;
  Orders(finish, 0, order, orders);
  std::vector<Ticket> tickets;
  for (const std::vector<int>& each : orders) {
    if (static_cast<int>(each.size()) < PostsOf(pool)) continue;
    const Ticket ticket = TicketOf(pool, each);
    // Different orders can give the same ticket: 2 7 and 7 2 are one quiniela, and a dead heat for
    // second leaves the win ticket unchanged.
    if (std::find(tickets.begin(), tickets.end(), ticket) == tickets.end()) {
      tickets.push_back(ticket);
    }
  }
  return tickets;
}

}  // namespace cards
