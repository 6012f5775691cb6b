/*
 * Reads numbers strictly: blanks and then one sign are taken off the front, and what is left must
 * be a number to its last character, so "12 " with a trailing blank reads as 0.
 */
#include "base/number_text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Takes a leading sign off `text`; true when it was a minus.
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

}  // namespace

std::int32_t IntegerValue(std::string_view text) {
  text = SkipBlanks(text);
  const bool negative = TakeSign(text);
  if (text.empty()) return 0;
  std::int64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    value = value * 10 + (ch - '0');
    // Checked after each digit, so value * 10 cannot overflow the 64 bits however long the text
    // is.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

double DecimalValue(std::string_view text) {
  text = SkipBlanks(text);
  const bool negative = TakeSign(text);
  // from_chars takes a minus of its own and words such as "inf"; asking for a digit or point first
  // turns away "--5" and "-inf".
  if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9'))) {
    return 0;
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return negative ? -value : value;
}
