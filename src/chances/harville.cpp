#include "chances/harville.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace chances {
namespace {

// The dogs' strengths for a place: the win chances raised to its power and bent, relative to the
// strongest so that no bend overflows. A dog with no chance has none.
std::vector<double> PlaceStrengths(std::span<const double> win, double power, double bend) {
  std::vector<double> strengths(win.size(), 0.0);
  if (power == 1 && bend == 0) {
    std::copy(win.begin(), win.end(), strengths.begin());
    return strengths;
  }
  double mean = 0;
  int counted = 0;
  for (double p : win) {
    if (p > 0) {
      mean += std::log(p);
      ++counted;
    }
  }
  if (counted == 0) return strengths;
  mean /= counted;
  double top = -HUGE_VAL;
  for (std::size_t j = 0; j < win.size(); ++j) {
    if (!(win[j] > 0)) continue;
    const double x = std::log(win[j]);
    strengths[j] = power * x + bend * (x - mean) * (x - mean);
    top = std::max(top, strengths[j]);
  }
  for (std::size_t j = 0; j < win.size(); ++j) {
    strengths[j] = win[j] > 0 ? std::exp(strengths[j] - top) : 0;
  }
  return strengths;
}

double Sum(const std::vector<double>& values) {
  double total = 0;
  for (double value : values) total += value;
  return total;
}

// The share of `strength` in what is left of `total`; 0 when nothing is left.
double Share(double strength, double left) { return left > 0 ? strength / left : 0; }

// Harville's chances over the field, with the place strengths worked out once.
struct Places {
  explicit Places(std::span<const double> win, const Discounts& discounts)
      : win(win),
        second(PlaceStrengths(win, discounts.second, discounts.second_bend)),
        third(PlaceStrengths(win, discounts.third, discounts.third_bend)),
        second_total(Sum(second)),
        third_total(Sum(third)) {}

  double Perfecta(int a, int b) const {
    return win[a] * Share(second[b], second_total - second[a]);
  }
  double Trifecta(int a, int b, int c) const {
    return Perfecta(a, b) * Share(third[c], third_total - third[a] - third[b]);
  }

  std::span<const double> win;
  std::vector<double> second, third;
  double second_total, third_total;
};

}  // namespace

double OrderChance(std::span<const double> win, std::span<const int> order,
                   const Discounts& discounts) {
  const Places places(win, discounts);
  if (order.size() == 2) return places.Perfecta(order[0], order[1]);
  if (order.size() == 3) return places.Trifecta(order[0], order[1], order[2]);
  throw std::invalid_argument("an order names two or three dogs");
}

std::vector<double> PlaceChances(std::span<const double> win, int place,
                                 const Discounts& discounts) {
  const Places places(win, discounts);
  const int n = static_cast<int>(win.size());
  std::vector<double> chances(win.size(), 0.0);
  for (int a = 0; a < n; ++a) {
    if (place == 1) chances[a] = win[a];
    for (int b = 0; b < n && place > 1; ++b) {
      if (b == a) continue;
      if (place == 2) chances[b] += places.Perfecta(a, b);
      for (int c = 0; c < n && place == 3; ++c) {
        if (c != a && c != b) chances[c] += places.Trifecta(a, b, c);
      }
    }
  }
  return chances;
}

std::vector<Order> LikeliestOrders(std::span<const double> win, int places, std::size_t count,
                                   const Discounts& discounts) {
  const Places field(win, discounts);
  const int n = static_cast<int>(win.size());
  // Only the first few are wanted, kept in order as the orders go by: the likeliest first,
  // equal chances in the dogs' order.
  const auto before = [](const Order& x, const Order& y) {
    return x.chance > y.chance || (x.chance == y.chance && x.dogs < y.dogs);
  };
  std::vector<Order> kept;
  if (count == 0) return kept;
  kept.reserve(count + 1);
  const auto offer = [&](const Order& order) {
    if (kept.size() == count && !before(order, kept.back())) return;
    kept.insert(std::upper_bound(kept.begin(), kept.end(), order, before), order);
    if (kept.size() > count) kept.pop_back();
  };
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      if (places == 2) {
        offer({{a, b, 0}, field.Perfecta(a, b)});
        continue;
      }
      // No trifecta is likelier than its first two coming in: one that cannot beat the last
      // kept is passed over whole.
      if (kept.size() == count && field.Perfecta(a, b) < kept.back().chance) continue;
      for (int c = 0; c < n; ++c) {
        if (c != a && c != b) offer({{a, b, c}, field.Trifecta(a, b, c)});
      }
    }
  }
  return kept;
}

}  // namespace chances
