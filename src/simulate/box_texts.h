// Numbers as the boxes hold them, made from whole hundredths or tenths so that no rounding of
// a library's number formatting enters the files; each a short text held in place, as the
// simulation makes some hundred of them a race.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace simulate {

class ShortText {
 public:
  operator std::string_view() const { return {chars_.data(), size_}; }
  std::string str() const { return std::string(*this); }
  void Put(char c) { chars_[size_++] = c; }

 private:
  std::array<char, 22> chars_{};
  std::uint8_t size_ = 0;
};

// "DD.DD" (00.00 .. 99.99) of hundredths, held within that range.
ShortText Decimal2Text(long hundredths);
// "DD.D" of tenths, held within 00.0 .. 99.9.
ShortText Decimal1Text(long tenths);
// "D.DD" and longer, as a pay-off: no leading zeros, two decimals.
ShortText MoneyText(long cents);
// Two digits, "07".
ShortText TwoDigitText(int value);
// The digits of a number not below 0, "1650".
ShortText DigitsText(long value);
// The value rounded to whole units (x 100 for hundredths, x 10 for tenths).
long Rounded(double value);

}  // namespace simulate
