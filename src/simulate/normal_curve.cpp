#include "simulate/normal_curve.h"

#include "simulate/portable_math.h"

namespace simulate {

NormalCurve::NormalCurve() {
  constexpr int kPoints = static_cast<int>(2 * kReach) * kPerUnit + 1;
  constexpr double kRootTwoPi = 2.50662827463100050242;
  points_.resize(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    Point& point = points_[static_cast<std::size_t>(i)];
    point.x = static_cast<double>(i) / kPerUnit - kReach;
    const double density = PortableExp(-point.x * point.x / 2) / kRootTwoPi;
    double previous = 1;      // He_0
    double hermite = point.x;  // He_1
    double factorial = 1;
    point.density[0] = density;
    for (int n = 1; n < kTerms; ++n) {
      factorial *= n;
      point.density[static_cast<std::size_t>(n)] = (n % 2 == 0 ? 1 : -1) * hermite * density / factorial;
      const double next = point.x * hermite - n * previous;
      previous = hermite;
      hermite = next;
    }
    for (int n = 0; n < kTerms; ++n) {
      point.integral[static_cast<std::size_t>(n)] = point.density[static_cast<std::size_t>(n)] / (n + 1);
    }
  }
  // The share below -9 from its asymptotic series, then from point to point up to 0 by the
  // integrals over each half step on either side of a point; above 0 by the curve's symmetry,
  // so that 0 is exactly a half.
  const double x2 = kReach * kReach;
  double series = 0;
  double term = 1;
  for (int n = 1; n <= 20; ++n) {
    series += term;
    term *= -(2 * n - 1) / x2;
  }
  double below = points_[0].density[0] / kReach * series;
  constexpr double kHalfStep = 0.5 / kPerUnit;
  const int middle = kPoints / 2;
  for (int i = 0; i < middle; ++i) {
    Point& point = points_[static_cast<std::size_t>(i)];
    point.below = below;
    const Point& next = points_[static_cast<std::size_t>(i + 1)];
    below += Polynomial(point.integral, kHalfStep) * kHalfStep +
             Polynomial(next.integral, -kHalfStep) * kHalfStep;
  }
  points_[static_cast<std::size_t>(middle)].below = 0.5;
  for (int i = middle + 1; i < kPoints; ++i) {
    points_[static_cast<std::size_t>(i)].below = 1 - points_[static_cast<std::size_t>(kPoints - 1 - i)].below;
  }
}

const NormalCurve& TheNormalCurve() {
  static const NormalCurve curve;
  return curve;
}

}  // namespace simulate
