/*
 * Converts between code points and UTF-8 bytes, keeping no state between calls: the decoder takes
 * one character off the front and says how many bytes it covers, the encoder appends to the
 * caller's string.
 */
#include "base/utf8.h"

Utf8Character FirstUtf8Character(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {Utf8Character::Kind::kCharacter, lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  // The range of the next continuation byte; the second byte's leaves out overlong forms,
  // surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 are left out: they could only spell values below 0x80, which take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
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
    return {Utf8Character::Kind::kInvalid, 0, 1};  // a continuation byte, or never a lead
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Reached only while every byte so far fits, so a bad byte is reported as invalid even in a
    // short text.
    if (i == bytes.size()) return {Utf8Character::Kind::kIncomplete, 0, i};
    // For E2 41 the length is 1: the 0x41 is not consumed and decodes next as "A".
    if (byte(i) < low || byte(i) > high) return {Utf8Character::Kind::kInvalid, 0, i};
    // E2 82 AC builds 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {Utf8Character::Kind::kCharacter, c, length};
}

void AppendUtf8(std::string& out, char32_t c) {
  // Replaced before the length is chosen, so U+FFFD goes out as three bytes, EF BF BD.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
