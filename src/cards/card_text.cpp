/*
 * Walks UTF-8 one character at a time to check it, convert it to code page 437 or make it
 * printable. NextCharacter is the shared step and moves on even over a bad byte, so the loops end.
 * Decoding stops at the first refusal; showing a value carries on.
 */
#include "cards/card_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/utf8.h"

namespace cards {
namespace {

// True for -1 as well, so DecodeCardText tests for bad UTF-8 first to give the right refusal.
bool IsControl(long c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

long NextCharacter(std::string_view utf8, std::size_t& at) {
  const Utf8Character read = FirstUtf8Character(utf8.substr(at));
  if (read.kind != Utf8Character::Kind::kCharacter) {
    ++at;
    return -1;
  }
  at += read.length;
  return static_cast<long>(read.character);
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (NextCharacter(bytes, at) < 0) return false;
  }
  return true;
}

CardText DecodeCardText(std::string_view utf8, Cp437Of cp437_of) {
  CardText text;
  // Blank to "~" are the same characters in both.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
    text.cp437 = utf8;
    return text;
  }
  text.cp437.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const long c = NextCharacter(utf8, at);
    if (c < 0) {
      // The characters decoded so far stay in `cp437`, so `refusal` must be looked at first.
      text.refusal = "not UTF-8 text";
      return text;
    }
    if (IsControl(c)) {
      text.refusal = "a control character";
      return text;
    }
    const int byte = cp437_of(static_cast<char32_t>(c));
    if (byte <= 0) {
      text.refusal = "a character outside code page 437";
      return text;
    }
    text.cp437.push_back(static_cast<char>(byte));
  }
  return text;
}

std::string ShownValue(std::string_view raw) {
  std::string shown;
  shown.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size();) {
    const std::size_t start = at;
    const long c = NextCharacter(raw, at);
    if (c >= 0 && !IsControl(c)) {
      shown.append(raw.substr(start, at - start));
      continue;
    }
    // Escapes byte by byte: U+0085, stored as C2 85, becomes \xC2\x85.
    for (std::size_t i = start; i < at; ++i) {
      // Four characters and the closing NUL.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<std::uint8_t>(raw[i]));
      shown.append(escaped);
    }
  }
  return shown;
}

}  // namespace cards
