/*
 * Cuts and pads texts by 1-based column, clamping counts and positions that fall outside the text.
 */
#include "base/strings.h"

std::string LeftStr(std::string_view text, int n) {
  if (n < 1) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightStr(std::string_view text, int n) {
  if (n < 1) return {};
  if (static_cast<std::size_t>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
}

std::string MidStr(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  // substr throws when it starts past the end, so such a start gives an empty text here; a count
  // that runs over is simply cut.
  if (count < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

std::string Spaces(std::int16_t n) {
  std::string result;
  for (int i = 0; i < n && result.size() < 255; ++i) result.push_back(' ');
  return result;
}
