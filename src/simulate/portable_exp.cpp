#include "simulate/portable_exp.h"

#include <algorithm>
#include <cmath>

namespace simulate {

double PortableExp(double x) {
  constexpr double kLn2 = 0.69314718055994530942;
  x = std::clamp(x, -700.0, 700.0);
  // e^x = 2^k e^r with |r| at most ln 2 / 2, where the series is short.
  const double k = std::nearbyint(x / kLn2);
  const double r = x - k * kLn2;
  double term = 1;
  double sum = 1;
  for (int n = 1; n <= 18; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

}  // namespace simulate
