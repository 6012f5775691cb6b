// Text appended piece by piece: g++ 12 warns falsely on a literal + std::string chain.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cards {

inline std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace cards
