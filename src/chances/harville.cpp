#include "chances/harville.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace chances {
namespace {

// The dogs' strengths for a place: the win chances raised to its discount.
std::vector<double> Powered(std::span<const double> win, double discount) {
  std::vector<double> strengths(win.size());
  for (std::size_t j = 0; j < win.size(); ++j) strengths[j] = std::pow(win[j], discount);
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
        second(Powered(win, discounts.second)),
        third(Powered(win, discounts.third)),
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
  std::vector<Order> orders;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      if (places == 2) {
        orders.push_back({{a, b, 0}, field.Perfecta(a, b)});
        continue;
      }
      for (int c = 0; c < n; ++c) {
        if (c != a && c != b) orders.push_back({{a, b, c}, field.Trifecta(a, b, c)});
      }
    }
  }
  // Made in the dogs' order, so a stable sort keeps that order among equal chances.
  std::stable_sort(orders.begin(), orders.end(),
                   [](const Order& x, const Order& y) { return x.chance > y.chance; });
  if (orders.size() > count) orders.resize(count);
  return orders;
}

}  // namespace chances
