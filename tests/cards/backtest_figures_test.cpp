#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "reports/bets.h"
#include "reports/wilson_interval.h"

namespace reports {
namespace {

TEST(WilsonIntervalTest, KnownValues) {
  struct Case {
    long hits, races;
    double low, high;
  };
  // Worked out apart from the code, in 40-digit decimals, from
  // (p + z²/2n ± z·sqrt(p(1-p)/n + z²/4n²)) / (1 + z²/n) with z = 1.959963984540054. 612 in
  // 2000 is the [0.286, 0.327] of the backtest's JSON example.
  const Case cases[] = {
      {612, 2000, 0.286191, 0.326552},
      {0, 10, 0.0, 0.277533},
      {10, 10, 0.722467, 1.0},
      {5, 10, 0.236593, 0.763407},
      {1, 1, 0.206549, 1.0},
      {160, 700, 0.198996, 0.261110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hits) + " in " + std::to_string(c.races));
    const auto interval = WilsonInterval(c.hits, c.races);
    ASSERT_TRUE(interval.has_value());
    EXPECT_NEAR(interval->low, c.low, 1e-6);
    EXPECT_NEAR(interval->high, c.high, 1e-6);
  }
  // The ends of the range are exact, not roundings of them.
  EXPECT_EQ(WilsonInterval(0, 10)->low, 0.0);
  EXPECT_EQ(WilsonInterval(10, 10)->high, 1.0);
}

// No hits and every hit give exactly 0 and 1 for any number of races, though the formula's
// rounding lands a little inside or outside for most of them; h in n mirrors n - h in n; and
// every interval holds its rate.
TEST(WilsonIntervalTest, EveryIntervalHoldsItsRateAndTheEndsAreExact) {
  for (long races = 1; races <= 300; ++races) {
    SCOPED_TRACE(std::to_string(races) + " races");
    EXPECT_EQ(WilsonInterval(0, races)->low, 0.0);
    EXPECT_EQ(WilsonInterval(races, races)->high, 1.0);
    for (long hits = 0; hits <= races; ++hits) {
      const Interval interval = *WilsonInterval(hits, races);
      const Interval mirror = *WilsonInterval(races - hits, races);
      const double rate = static_cast<double>(hits) / static_cast<double>(races);
      EXPECT_LE(interval.low, rate);
      EXPECT_GE(interval.high, rate);
      EXPECT_NEAR(interval.low, 1 - mirror.high, 1e-12) << hits;
      if (HasFailure()) return;
    }
  }
}

TEST(WilsonIntervalTest, NoRacesHaveNoInterval) {
  EXPECT_FALSE(WilsonInterval(0, 0).has_value());
  EXPECT_FALSE(WilsonInterval(3, 2).has_value());
  EXPECT_FALSE(WilsonInterval(-1, 2).has_value());
}

TEST(BetsTest, TicketsAsTheTableCountsThem) {
  // Nine dogs, a box of four posts.
  EXPECT_EQ(Tickets(Bet::TopPick, 9, 4), 1);
  EXPECT_EQ(Tickets(Bet::QuinielaKey, 9, 4), 8);
  EXPECT_EQ(Tickets(Bet::PerfectaKey, 9, 4), 16);
  EXPECT_EQ(Tickets(Bet::QuinielaBox, 9, 4), 6);
  EXPECT_EQ(Tickets(Bet::PerfectaBox, 9, 4), 12);
  EXPECT_EQ(Tickets(Bet::TrifectaBox, 9, 4), 24);
  EXPECT_EQ(PossibleTickets(Bet::TrifectaBox, 9), 504);
  EXPECT_EQ(PossibleTickets(Bet::TrifectaBox, 2), 0);
  EXPECT_EQ(RandomHitChance(Bet::TrifectaBox, 2, 2), 0.0);
  EXPECT_EQ(BetName(Bet::PerfectaBox), "perfecta_box");
}

// Every finish order of a race of `dogs` dogs (posts 1..dogs), and the share of them in which
// the bet hits: with all orders equally likely this is the chance of tickets chosen at random.
struct Counted {
  long hits = 0;
  long orders = 0;
};

Counted CountOrders(Bet bet, int dogs, int key, const std::vector<int>& box) {
  std::vector<int> order(static_cast<std::size_t>(dogs));
  std::iota(order.begin(), order.end(), 1);
  const std::vector<cards::Ticket> tickets = TicketsOf(bet, key, box, order);
  Counted counted;
  do {
    const int first = order[0];
    const int second = order[1];
    const int third = dogs >= 3 ? order[2] : 0;
    const auto in_box = [&](int post) {
      return std::find(box.begin(), box.end(), post) != box.end();
    };
    bool hit = false;
    switch (bet) {
      case Bet::TopPick:
      case Bet::Favourite:
        hit = first == key;
        break;
      case Bet::QuinielaKey:
      case Bet::PerfectaKey:
        hit = first == key || second == key;
        break;
      case Bet::QuinielaBox:
      case Bet::PerfectaBox:
        hit = in_box(first) && in_box(second);
        break;
      case Bet::TrifectaBox:
        hit = in_box(first) && in_box(second) && in_box(third);
        break;
    }
    counted.hits += hit;
    ++counted.orders;
    // Without a dead heat the pool's one winning ticket is the order's first posts.
    const cards::Ticket winning = cards::TicketOf(PoolOf(bet), order);
    EXPECT_EQ(std::find(tickets.begin(), tickets.end(), winning) != tickets.end(), hit);
  } while (std::next_permutation(order.begin(), order.end()));
  return counted;
}

TEST(BetsTest, TheBaselineIsTheShareOfFinishOrdersTheTicketsHit) {
  for (int dogs = 2; dogs <= 8; ++dogs) {
    const int boxed = std::min(dogs, 4);
    // A box of four posts (or every post of a smaller race) in no order; a key on post 3.
    std::vector<int> box;
    for (const int post : {2, 5, 1, 7, 3, 4, 6, 8}) {
      if (post <= dogs && static_cast<int>(box.size()) < boxed) box.push_back(post);
    }
    const int key = std::min(3, dogs);
    std::vector<int> runners(static_cast<std::size_t>(dogs));
    std::iota(runners.begin(), runners.end(), 1);
    for (const Bet bet : kBets) {
      if (bet == Bet::TrifectaBox && dogs < 3) continue;  // "No Bet": no third place to hit
      SCOPED_TRACE(std::string(BetName(bet)) + ", " + std::to_string(dogs) + " dogs");
      const long tickets = static_cast<long>(TicketsOf(bet, key, box, runners).size());
      EXPECT_EQ(tickets, Tickets(bet, dogs, boxed));
      const Counted counted = CountOrders(bet, dogs, key, box);
      // Compared as fractions: hits / orders = tickets / possible tickets.
      EXPECT_EQ(counted.hits * PossibleTickets(bet, dogs), tickets * counted.orders);
      EXPECT_DOUBLE_EQ(RandomHitChance(bet, dogs, tickets),
                       static_cast<double>(counted.hits) / static_cast<double>(counted.orders));
    }
  }
}

}  // namespace
}  // namespace reports
