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

struct Ziggurat;  // the normal draws' table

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
  double Normal();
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
