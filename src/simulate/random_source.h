// The simulation's only source of chance: a 64-bit Mersenne Twister, whose output the C++
// standard fixes, with distributions of its own made of exact arithmetic, so the same seed
// draws the same values on every machine and library (the standard distributions differ).
#pragma once

#include <cstdint>
#include <random>
#include <span>

namespace simulate {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  // [0, 1), in steps of 2^-53.
  double Uniform();
  // 0 .. n - 1, each as likely; n > 0.
  int Below(int n);
  // low .. high, both included.
  int Between(int low, int high) { return low + Below(high - low + 1); }
  // Mean 0, standard deviation 1: the sum of twelve uniforms less 6, bell-shaped within +-6.
  double Normal();
  // True with probability `p`.
  bool Chance(double p) { return Uniform() < p; }
  // An index of `weights` (not all 0), each as likely as its weight.
  int Weighted(std::span<const double> weights);

 private:
  std::mt19937_64 engine_;
};

}  // namespace simulate
