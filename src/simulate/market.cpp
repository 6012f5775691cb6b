#include "simulate/market.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "simulate/model.h"
#include "simulate/portable_math.h"

namespace simulate {
namespace {

constexpr double kTicket = 2;

// The finishing orders a result makes good: the order run, and where two runners dead-heated,
// the order with them the other way round (at third, with the fourth in third).
std::vector<std::array<int, 3>> WinningOrders(const Finish& finish) {
  const std::vector<int>& o = finish.order;
  std::vector<std::array<int, 3>> orders = {{o[0], o[1], o[2]}};
  switch (finish.dead_heat) {
    case 1:
      orders.push_back({o[1], o[0], o[2]});
      break;
    case 2:
      orders.push_back({o[0], o[2], o[1]});
      break;
    case 3:
      orders.push_back({o[0], o[1], o[3]});
      break;
    default:
      break;
  }
  return orders;
}

}  // namespace

Market::Market(std::span<const double> chances, double longshot_bias) {
  const double power = 1 - longshot_bias;
  double total = 0;
  for (double chance : chances) {
    shares_.push_back(longshot_bias == 0 ? chance : PortableExp(power * PortableLog(chance)));
    total += shares_.back();
  }
  for (double& share : shares_) {
    share /= total;
    const double log_share = PortableLog(share);
    for (std::size_t later = 0; later < later_strengths_.size(); ++later) {
      later_strengths_[later].push_back(PortableExp(kPlaceDiscount[later + 1] * log_share));
    }
  }
}

double Market::OrderShare(std::span<const int> order) const {
  std::vector<bool> placed(shares_.size(), false);
  double share = 1;
  for (std::size_t place = 0; place < order.size(); ++place) {
    const std::vector<double>& strengths = place == 0 ? shares_ : later_strengths_[place - 1];
    const auto strength = [&](std::size_t dog) { return strengths[dog]; };
    double left = 0;
    for (std::size_t dog = 0; dog < shares_.size(); ++dog) {
      if (!placed[dog]) left += strength(dog);
    }
    const auto dog = static_cast<std::size_t>(order[place]);
    share *= strength(dog) / left;
    placed[dog] = true;
  }
  return share;
}

Payoffs PoolPayoffs(const Market& market, const Finish& finish, std::span<const int> posts) {
  const std::vector<std::array<int, 3>> orders = WinningOrders(finish);
  // The dead-heated runner each winning order places at the dead heat's place: its post orders
  // the pay-offs.
  const auto key = [&](const std::array<int, 3>& order) {
    return finish.dead_heat == 0 ? 0 : posts[static_cast<std::size_t>(order[finish.dead_heat - 1])];
  };
  // A pool's pay-offs over the combinations of `places` places the orders make good: the same
  // combination twice is one (a quiniela's pair either way round).
  const auto pool = [&](int places, bool ordered) {
    std::vector<std::pair<int, double>> combinations;  // key, share
    std::vector<std::vector<int>> seen;
    for (const std::array<int, 3>& order : orders) {
      std::vector<int> combination(order.begin(), order.begin() + places);
      std::vector<int> as_set = combination;
      if (!ordered) std::sort(as_set.begin(), as_set.end());
      if (std::find(seen.begin(), seen.end(), as_set) != seen.end()) continue;
      seen.push_back(as_set);
      double share = market.OrderShare(combination);
      if (!ordered && places == 2) {
        const int reversed[] = {combination[1], combination[0]};
        share += market.OrderShare(reversed);
      }
      combinations.emplace_back(key(order), share);
    }
    std::sort(combinations.begin(), combinations.end());
    std::vector<double> payoffs;
    const double parts = static_cast<double>(combinations.size());
    for (const auto& [unused, share] : combinations) {
      payoffs.push_back(kTicket * (1 - kTakeOut) / parts / share);
    }
    return payoffs;
  };
  return {pool(1, true), pool(2, false), pool(2, true), pool(3, true)};
}

long OddsCents(double share) {
  const double cents = std::floor(((1 - kTakeOut) / share - 1) * 100);
  return static_cast<long>(std::clamp(cents, 5.0, 99999.0));
}

}  // namespace simulate
