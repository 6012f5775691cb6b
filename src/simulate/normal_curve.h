// The standard normal curve, its density and the share of it below a point, from a table of
// Taylor expansions made once with the portable exp: the same bits everywhere, to within a few
// parts in 10^16, for a few multiplications.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace simulate {

struct NormalPoint {
  double below = 0;  // the share of the curve below z
  double density = 0;
};

class NormalCurve {
 public:
  // Beyond +-9 the share below is taken as 0 or 1 and the density as 0 (both within 10^-18).
  NormalPoint At(double z) const {
    if (!(z > -kReach)) return {0, 0};
    if (z >= kReach) return {1, 0};
    const auto index = static_cast<std::size_t>((z + kReach) * kPerUnit + 0.5);
    const Point& point = points_[index];
    const double t = z - point.x;
    return {point.below + Polynomial(point.integral, t) * t, Polynomial(point.density, t)};
  }
  double Below(double z) const { return At(z).below; }

 private:
  friend const NormalCurve& TheNormalCurve();
  NormalCurve();

  static constexpr int kPerUnit = 64;  // table points a unit apart
  static constexpr double kReach = 9;
  static constexpr int kTerms = 7;     // Taylor terms at each point, within 1/128 of it

  // At each point x: the share below it, the density's Taylor coefficients there (the n-th
  // (-1)^n He_n(x) density(x) / n!, He_n the probabilists' Hermite polynomials), and theirs
  // over n + 1, which integrate it.
  struct Point {
    double x;
    double below;
    std::array<double, kTerms> density;
    std::array<double, kTerms> integral;
  };

  static double Polynomial(const std::array<double, kTerms>& terms, double t) {
    double sum = 0;
    for (std::size_t n = kTerms; n-- > 0;) sum = sum * t + terms[n];
    return sum;
  }

  std::vector<Point> points_;
};

const NormalCurve& TheNormalCurve();

}  // namespace simulate
