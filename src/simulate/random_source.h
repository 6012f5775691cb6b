// The simulation's only source of chance: xoshiro256** streams seeded by SplitMix64, both fixed
// as integer arithmetic, with distributions of the simulation's own made of exact or portable
// arithmetic, so the same seed draws the same values on every machine and library (the
// standard distributions differ). Every race draws from a stream of its own, so races can be
// simulated apart and still come out as one run would make them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace simulate {

// The normal curve e^(-x^2 / 2) cut into 128 layers of equal area kArea, the lowest a
// rectangle of width kLowest with the tail beyond it; layer i spans widths[i] to widths[i + 1].
// A draw is a point of a layer: inside the part of it below the next one it is taken at once,
// which is nearly always; in the wedge beside it or in the tail it is tried against the curve.
struct Ziggurat {
  static constexpr int kLayers = 128;
  static constexpr double kLowest = 3.442619855899;
  static constexpr double kArea = 9.91256303526217e-3;
  std::array<double, kLayers + 1> widths{};
  std::array<double, kLayers> inner{};  // widths[i + 1] / widths[i]
};

class RandomSource {
 public:
  // Stream `stream` of the seed; different streams of one seed are unrelated.
  explicit RandomSource(std::uint64_t seed, std::uint64_t stream = 0);

  // [0, 1), in steps of 2^-53.
  double Uniform() { return UniformOf(Next()); }
  // 0 .. n - 1, each as likely; n > 0.
  int Below(int n);
  // low .. high, both included.
  int Between(int low, int high) { return low + Below(high - low + 1); }
  // Mean 0, standard deviation 1, normal (a ziggurat of 128 layers).
  double Normal() {
    // The draw's top 53 bits place the point across the layer, its lowest 7 pick the layer.
    const std::uint64_t bits = Next();
    const double u = 2 * UniformOf(bits) - 1;
    const auto layer = static_cast<std::size_t>(bits & (Ziggurat::kLayers - 1));
    if (u < ziggurat_->inner[layer] && -u < ziggurat_->inner[layer]) {
      return u * ziggurat_->widths[layer];
    }
    return NormalBeyondRectangles(u, static_cast<int>(layer));
  }
  // True with probability `p`.
  bool Chance(double p) { return Uniform() < p; }
  // An index of `weights` (not all 0), each as likely as its weight.
  int Weighted(std::span<const double> weights);

 private:
  static double UniformOf(std::uint64_t bits) {
    constexpr double kStep = 1.0 / 9007199254740992.0;  // 2^-53
    return static_cast<double>(bits >> 11) * kStep;
  }
  static std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t Next() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t shifted = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= shifted;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
  }
  double NormalBeyondRectangles(double u, int layer);

  std::array<std::uint64_t, 4> state_{};
  const Ziggurat* ziggurat_;
};

}  // namespace simulate
