#include "reports/bets.h"

#include <algorithm>

namespace reports {
namespace {

long Pairs(long n) { return n * (n - 1) / 2; }
long OrderedPairs(long n) { return n * (n - 1); }
long OrderedTriples(long n) { return n * (n - 1) * (n - 2); }

bool InBox(std::span<const int> box, int post) {
  return std::find(box.begin(), box.end(), post) != box.end();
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
  }
  return "";
}

long Tickets(Bet bet, int dogs, int boxed) {
  switch (bet) {
    case Bet::TopPick:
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
  switch (bet) {
    case Bet::TopPick:
      return dogs;
    case Bet::QuinielaKey:
    case Bet::QuinielaBox:
      return Pairs(dogs);
    case Bet::PerfectaKey:
    case Bet::PerfectaBox:
      return OrderedPairs(dogs);
    case Bet::TrifectaBox:
      return OrderedTriples(dogs);
  }
  return 0;
}

double RandomHitChance(Bet bet, int dogs, int boxed) {
  const long possible = PossibleTickets(bet, dogs);
  if (possible <= 0) return 0;
  const long tickets = std::clamp(Tickets(bet, dogs, boxed), 0L, possible);
  return static_cast<double>(tickets) / static_cast<double>(possible);
}

bool Hits(Bet bet, int key, std::span<const int> box, const FinishOrder& finish) {
  switch (bet) {
    case Bet::TopPick:
      return finish.first == key;
    case Bet::QuinielaKey:
    case Bet::PerfectaKey:
      return finish.first == key || finish.second == key;
    case Bet::QuinielaBox:
    case Bet::PerfectaBox:
      return InBox(box, finish.first) && InBox(box, finish.second);
    case Bet::TrifectaBox:
      return InBox(box, finish.first) && InBox(box, finish.second) && InBox(box, finish.third);
  }
  return false;
}

}  // namespace reports
