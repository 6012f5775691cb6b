#include "simulate/portable_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace simulate {
namespace {

// ln 2 in two parts: the first has its last 21 bits zero, so a multiple of it by a number below
// 2^21 is exact, and the second carries the rest.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr int kSteps = 64;  // e^x = 2^(n / 64) e^r, |r| at most ln 2 / 128

// e^r by its series, slow and sure: only the table of 2^(j / 64) is made with it.
double SeriesExp(double r) {
  double term = 1;
  double sum = 1;
  for (int n = 1; n <= 24; ++n) {
    term *= r / n;
    sum += term;
  }
  return sum;
}

const std::array<double, kSteps>& StepPowers() {
  static const std::array<double, kSteps> powers = [] {
    std::array<double, kSteps> table{};
    for (int j = 0; j < kSteps; ++j) {
      table[static_cast<std::size_t>(j)] =
          SeriesExp(j * (kLn2High / kSteps) + j * (kLn2Low / kSteps));
    }
    return table;
  }();
  return powers;
}

}  // namespace

double PortableExp(double x) {
  x = std::clamp(x, -700.0, 700.0);
  // n rounded to the nearest whole number by adding and taking away 1.5 x 2^52, where a double
  // has no fraction left: what the library's rounding does, without its call.
  constexpr double kRounder = 0x1.8p52;
  const double n = (x * (kSteps / (kLn2High + kLn2Low)) + kRounder) - kRounder;
  const double r = (x - n * (kLn2High / kSteps)) - n * (kLn2Low / kSteps);
  // n = 64 k + j with 0 <= j < 64, also for a negative n.
  const auto whole = static_cast<std::int64_t>(n);
  const std::int64_t j = whole & (kSteps - 1);
  const std::int64_t k = whole >> 6;
  // The series to r^6 in pairs of terms, so that fewer of its steps wait on each other.
  const double r2 = r * r;
  const double er = (1 + r) + r2 * ((1.0 / 2 + r * (1.0 / 6)) +
                                    r2 * ((1.0 / 24 + r * (1.0 / 120)) + r2 * (1.0 / 720)));
  // 2^k built from its bits: k lies within +-1010, where 2^k is a normal number.
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
  return StepPowers()[static_cast<std::size_t>(j)] * er * scale;
}

double PortableLog(double x) {
  // x = m 2^exponent with m in [1/2, 1), read from its bits (a number below 2^-1000 is scaled up
  // first, so that its bits are a normal number's).
  double scaled_by = 0;
  if (x < 0x1p-1000) {
    x *= 0x1p200;
    scaled_by = 200;
  }
  const auto bits = std::bit_cast<std::uint64_t>(x);
  double exponent = static_cast<double>(static_cast<int>((bits >> 52) & 0x7ff) - 1022) - scaled_by;
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3fe0000000000000ULL);
  if (m < 0.70710678118654752) {
    m *= 2;
    exponent -= 1;
  }
  // ln m = 2 atanh z, z = (m - 1) / (m + 1) within +-0.172, where the series is short.
  const double z = (m - 1) / (m + 1);
  const double z2 = z * z;
  constexpr double kOverOdd[] = {1.0 / 21, 1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11,
                                 1.0 / 9,  1.0 / 7,  1.0 / 5,  1.0 / 3,  1.0};
  double series = 0;
  for (double c : kOverOdd) series = series * z2 + c;
  return exponent * kLn2High + (exponent * kLn2Low + 2 * z * series);
}

}  // namespace simulate
