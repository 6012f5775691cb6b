#include "simulate/random_source.h"

#include <cmath>

#include "simulate/portable_math.h"

namespace simulate {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  x += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = x;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr int kLayers = Ziggurat::kLayers;
constexpr double kLowest = Ziggurat::kLowest;
constexpr double kArea = Ziggurat::kArea;

const Ziggurat& TheZiggurat() {
  static const Ziggurat ziggurat = [] {
    Ziggurat z;
    double curve = PortableExp(-0.5 * kLowest * kLowest);
    z.widths[0] = kArea / curve;
    z.widths[1] = kLowest;
    for (int i = 2; i < kLayers; ++i) {
      const double width = std::sqrt(-2 * PortableLog(kArea / z.widths[i - 1] + curve));
      z.widths[static_cast<std::size_t>(i)] = width;
      curve = PortableExp(-0.5 * width * width);
    }
    z.widths[kLayers] = 0;
    for (std::size_t i = 0; i < kLayers; ++i) z.inner[i] = z.widths[i + 1] / z.widths[i];
    return z;
  }();
  return ziggurat;
}

}  // namespace

RandomSource::RandomSource(std::uint64_t seed, std::uint64_t stream)
    : ziggurat_(&TheZiggurat()) {
  std::uint64_t mix = seed;
  // The stream's number goes through the mixer too, so neighbouring streams share no state.
  std::uint64_t key = SplitMix(mix) ^ stream;
  key = SplitMix(key);
  for (std::uint64_t& word : state_) word = SplitMix(key);
}

int RandomSource::Below(int n) {
  // The top 32 bits of a draw times n, the product's top half (Lemire's method): a product whose
  // lower half falls below 2^32 mod n is drawn again, so that no value is favoured, and only then
  // is a division made.
  const auto range = static_cast<std::uint64_t>(n);
  std::uint64_t product = (Next() >> 32) * range;
  if ((product & 0xffffffffULL) < range) {
    const std::uint64_t threshold = (0x100000000ULL - range) % range;
    while ((product & 0xffffffffULL) < threshold) product = (Next() >> 32) * range;
  }
  return static_cast<int>(product >> 32);
}

double RandomSource::NormalBeyondRectangles(double u, int layer) {
  const Ziggurat& z = *ziggurat_;
  for (;;) {
    const auto i = static_cast<std::size_t>(layer);
    if (layer == 0) {
      // The tail beyond the lowest layer, by Marsaglia's method.
      double x = 0, y = 0;
      do {
        x = PortableLog(1 - Uniform()) / kLowest;
        y = PortableLog(1 - Uniform());
      } while (-2 * y < x * x);
      return u < 0 ? x - kLowest : kLowest - x;
    }
    const double x = u * z.widths[i];
    const double outer = PortableExp(-0.5 * (z.widths[i] * z.widths[i] - x * x));
    const double next = PortableExp(-0.5 * (z.widths[i + 1] * z.widths[i + 1] - x * x));
    if (next + Uniform() * (outer - next) < 1.0) return x;
    const std::uint64_t bits = Next();
    u = 2 * UniformOf(bits) - 1;
    layer = static_cast<int>(bits & (kLayers - 1));
    if (std::fabs(u) < z.inner[static_cast<std::size_t>(layer)]) {
      return u * z.widths[static_cast<std::size_t>(layer)];
    }
  }
}

int RandomSource::Weighted(std::span<const double> weights) {
  double total = 0;
  for (double weight : weights) total += weight;
  const double draw = Uniform() * total;
  double below = 0;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    below += weights[k];
    if (draw < below) return static_cast<int>(k);
  }
  // The product can round up to the total itself, which no sum exceeds.
  return static_cast<int>(weights.size()) - 1;
}

}  // namespace simulate
