#include "cards/card_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace cards {
namespace {

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool IsControl(long c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

long NextCharacter(std::string_view utf8, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  long c = 0;
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++at;
    return -1;
  }
  if (at + length > utf8.size() || byte(at + 1) < low || byte(at + 1) > high) {
    ++at;
    return -1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(at + i))) {
      ++at;
      return -1;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return c;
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
    for (std::size_t i = start; i < at; ++i) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<std::uint8_t>(raw[i]));
      shown.append(escaped);
    }
  }
  return shown;
}

}  // namespace cards
