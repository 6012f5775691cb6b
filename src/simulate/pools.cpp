/*
 * Works out what winning tickets pay from how the public is assumed to bet. PublicScores gives
 * each dog a noisy score, OrderShare turns scores into the share of money on one finishing order,
 * and PoolPayoffs converts shares into pay-offs.
 */
#include "simulate/pools.h"

#include "simulate/model.h"
#include "simulate/portable_exp.h"

namespace simulate {
namespace {

constexpr double kTicket = 2;

// A pool of any size: only the share on the winning combination counts.
double Payoff(double share) { return kTicket * (1 - kTakeOut) / share; }

}  // namespace

std::vector<double> PublicScores(RandomSource& random, std::span<const double> abilities) {
  std::vector<double> scores;
  for (double ability : abilities) {
    const double estimate = ability + kPublicNoise * random.Normal();
    scores.push_back(kPublicSharpness * estimate);
  }
  return scores;
}

double OrderShare(std::span<const double> scores, std::span<const int> order) {
  std::vector<bool> placed(scores.size(), false);
  double share = 1;
  for (std::size_t place = 0; place < order.size(); ++place) {
    // There are three discounts, so an order may name at most three dogs, each a different one.
    const double discount = kPlaceDiscount[place];
    double left = 0;
    for (std::size_t dog = 0; dog < scores.size(); ++dog) {
      if (!placed[dog]) left += PortableExp(discount * scores[dog]);
    }
    const auto dog = static_cast<std::size_t>(order[place]);
    // Three dogs with equal scores give 1/3 for first, then 1/2 among the two left: 1/6 for the
    // ordered pair.
    share *= PortableExp(discount * scores[dog]) / left;
    placed[dog] = true;
  }
  return share;
}

Payoffs PoolPayoffs(std::span<const double> scores, std::span<const int, 3> order) {
  const int first = order[0];
  const int second = order[1];
  const int pair[] = {first, second};
  const int reversed[] = {second, first};
  Payoffs payoffs;
  payoffs.win = Payoff(OrderShare(scores, order.first(1)));
  payoffs.perfecta = Payoff(OrderShare(scores, pair));
  // A quiniela wins with the pair in either order, so both shares are added.
  payoffs.quiniela = Payoff(OrderShare(scores, pair) + OrderShare(scores, reversed));
  payoffs.trifecta = Payoff(OrderShare(scores, order));
  return payoffs;
}

}  // namespace simulate
