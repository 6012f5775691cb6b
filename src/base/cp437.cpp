#include "base/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The pictures the IBM PC's character generator drew for 0x00-0x1F (0x00 itself is a blank).
constexpr char32_t kLowGlyphs[32] = {
    // 0x00   ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    U' ', 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 0x10 ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t kHouse = 0x2302;  // ⌂, the picture of 0x7F

// The upper half, 0x80-0xFF (0xFF, a no-break space, is a blank).
constexpr char32_t kHighGlyphs[128] = {
    // 0x80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ (blank)
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, U' ',
};

// Byte -> Unicode: the pictures, ASCII 0x20-0x7E as itself, ⌂, the upper half.
constexpr std::array<char32_t, 256> MakeGlyphs() {
  std::array<char32_t, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 0x20) {
      glyphs[byte] = kLowGlyphs[byte];
    } else if (byte < 0x7F) {
      glyphs[byte] = static_cast<char32_t>(byte);
    } else if (byte == 0x7F) {
      glyphs[byte] = kHouse;
    } else {
      glyphs[byte] = kHighGlyphs[byte - 0x80];
    }
  }
  return glyphs;
}

constexpr std::array<char32_t, 256> kGlyphs = MakeGlyphs();

struct Mapping {
  char32_t unicode;
  std::uint8_t byte;
};

// Characters that are not the glyph of their byte but are drawn by it: U+00A0 is what 0xFF is
// in the standard mapping, and the Greek letters and symbols CP437's glyphs double as.
constexpr std::array<Mapping, 7> kExtraMappings = {{
    {0x00A0, 0xFF},  // no-break space
    {0x03B2, 0xE1},  // β (CP437 draws ß)
    {0x03BC, 0xE6},  // μ (micro sign µ)
    {0x2126, 0xEA},  // Ω ohm sign
    {0x2205, 0xED},  // ∅
    {0x03D5, 0xED},  // ϕ
    {0x2208, 0xEE},  // ∈
}};

constexpr std::size_t kInverseSize = 0x1F + 1 + (0xFE - 0x80 + 1) + kExtraMappings.size();

// Unicode -> byte for everything outside ASCII, sorted for a binary search.
constexpr std::array<Mapping, kInverseSize> MakeInverse() {
  std::array<Mapping, kInverseSize> inverse{};
  std::size_t n = 0;
  for (int byte = 0x01; byte <= 0xFE; ++byte) {
    if (byte >= 0x20 && byte <= 0x7E) continue;
    inverse[n++] = {kGlyphs[byte], static_cast<std::uint8_t>(byte)};
  }
  for (const Mapping& extra : kExtraMappings) inverse[n++] = extra;
  std::sort(inverse.begin(), inverse.end(),
            [](const Mapping& a, const Mapping& b) { return a.unicode < b.unicode; });
  return inverse;
}

constexpr std::array<Mapping, kInverseSize> kInverse = MakeInverse();

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

int UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<int>(c);
  const auto* it = std::lower_bound(
      kInverse.begin(), kInverse.end(), c,
      [](const Mapping& m, char32_t value) { return m.unicode < value; });
  if (it == kInverse.end() || it->unicode != c) return -1;
  return it->byte;
}
