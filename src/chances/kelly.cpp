#include "chances/kelly.h"

#include <algorithm>

namespace chances {

double FairOdds(double chance) { return 1 / chance - 1; }

double Edge(double chance, double odds) { return chance * (odds + 1) - 1; }

// The bank's growth, the expected log of what it becomes, is concave in the stakes. At its top
// the backed dogs are those whose expected return p x (odds + 1) beats the part R of the bank
// kept back per unit it could lose: R = (1 - their chances) / (1 - their 1 / (odds + 1)), each
// staked p - R / (odds + 1). Taking the dogs best return first, a dog joins while its return
// beats R of those before it (each that joins lowers R).
std::vector<double> KellyStakes(std::span<const double> chances, std::span<const double> odds,
                                double fraction) {
  const std::size_t n = chances.size();
  std::vector<double> stakes(n, 0.0);
  std::vector<std::size_t> order;
  for (std::size_t j = 0; j < n; ++j) {
    if (odds[j] > 0 && chances[j] > 0) order.push_back(j);
  }
  auto ret = [&](std::size_t j) { return chances[j] * (odds[j] + 1); };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return ret(a) > ret(b); });
  double chance_in = 0, price_in = 0, reserve = 1;
  std::size_t backed = 0;
  for (std::size_t j : order) {
    if (!(ret(j) > reserve)) break;
    const double price = 1 / (odds[j] + 1);
    // Backing every dog that is left at odds that pay more than the field: the growth has no
    // top, so stop before that dog.
    if (!(price_in + price < 1)) break;
    chance_in += chances[j];
    price_in += price;
    reserve = std::max(0.0, 1 - chance_in) / (1 - price_in);
    ++backed;
  }
  double total = 0;
  for (std::size_t k = 0; k < backed; ++k) {
    const std::size_t j = order[k];
    stakes[j] = std::max(0.0, fraction * (chances[j] - reserve / (odds[j] + 1)));
    total += stakes[j];
  }
  if (total > 1) {
    for (double& stake : stakes) stake /= total;
  }
  return stakes;
}

}  // namespace chances
