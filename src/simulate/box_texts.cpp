/*
 * Turns whole numbers into decimal text by picking out one digit at a time, so callers scale and
 * round first.
 */
#include "simulate/box_texts.h"

#include <algorithm>
#include <cmath>

namespace simulate {
namespace {

// Keeps only the last digit; the value must not be negative.
char Digit(long value) { return static_cast<char>('0' + value % 10); }

}  // namespace

std::string Decimal2Text(long hundredths) {
  const long v = std::clamp(hundredths, 0L, 9999L);
  return {Digit(v / 1000), Digit(v / 100), '.', Digit(v / 10), Digit(v)};
}

std::string Decimal1Text(long tenths) {
  const long v = std::clamp(tenths, 0L, 999L);
  return {Digit(v / 100), Digit(v / 10), '.', Digit(v)};
}

std::string MoneyText(long cents) {
  // 1234 cents gives 12.34, and 5 cents gives 0.05.
  return std::to_string(cents / 100) + '.' + Digit(cents / 10) + Digit(cents);
}

std::string TwoDigitText(int value) { return {Digit(value / 10), Digit(value)}; }

long Rounded(double value) { return std::lround(value); }

}  // namespace simulate
