// Numbers as the boxes hold them, made from whole hundredths or tenths so that no rounding of
// a library's number formatting enters the files.
#pragma once

#include <string>

namespace simulate {

// "DD.DD" (00.00 .. 99.99) of hundredths, held within that range.
std::string Decimal2Text(long hundredths);
// "DD.D" of tenths, held within 00.0 .. 99.9.
std::string Decimal1Text(long tenths);
// "D.DD" and longer, as a pay-off: no leading zeros, two decimals.
std::string MoneyText(long cents);
// Two digits, "07".
std::string TwoDigitText(int value);
// The value rounded to whole units (x 100 for hundredths, x 10 for tenths).
long Rounded(double value);

}  // namespace simulate
