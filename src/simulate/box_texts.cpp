/*
 * Writes whole numbers as text digit by digit: each function divides down to the digit it wants,
 * and Digit drops whatever stands above it.
 */
#include "simulate/box_texts.h"

#include <algorithm>
#include <cmath>

namespace simulate {
namespace {

// Digit(1234 / 10) is '3'. The value must not be negative, as the remainder would be too.
char Digit(long value) { return static_cast<char>('0' + value % 10); }

}  // namespace

ShortText Decimal2Text(long hundredths) {
  const long v = std::clamp(hundredths, 0L, 9999L);
  ShortText text;
  for (const char c : {Digit(v / 1000), Digit(v / 100), '.', Digit(v / 10), Digit(v)}) text.Put(c);
  return text;
}

ShortText Decimal1Text(long tenths) {
  const long v = std::clamp(tenths, 0L, 999L);
  ShortText text;
  for (const char c : {Digit(v / 100), Digit(v / 10), '.', Digit(v)}) text.Put(c);
  return text;
}

// 1650 cents: "16" from DigitsText, then '.', '5' from 165 and '0' from 1650.
ShortText MoneyText(long cents) {
  ShortText text = DigitsText(cents / 100);
  for (const char c : {'.', Digit(cents / 10), Digit(cents)}) text.Put(c);
  return text;
}

ShortText TwoDigitText(int value) {
  ShortText text;
  text.Put(Digit(value / 10));
  text.Put(Digit(value));
  return text;
}

ShortText DigitsText(long value) {
  char reversed[20];
  int count = 0;
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    reversed[count++] = Digit(value);
    value /= 10;
  } while (value > 0);
  ShortText text;
  while (count > 0) text.Put(reversed[--count]);
  return text;
}

long Rounded(double value) { return std::lround(value); }

}  // namespace simulate
