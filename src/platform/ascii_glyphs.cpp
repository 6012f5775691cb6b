#include "platform/ascii_glyphs.h"

#include <string_view>

namespace platform {
namespace {

// The stand-ins for a terminal without UTF-8, 16 bytes to a line of code page 437; where the
// mask says 'L' the character is from the line-drawing set (q ─, x │, l ┌, k ┐, m └, j ┘,
// t ├, u ┤, v ┴, w ┬, n ┼, a ▒, ` ◆, ~ ·, f °, g ±, y ≤, z ≥, { π, } £). Double lines become
// single ones: the set has no others.
constexpr std::string_view kLowAscii =
    " ***`**~*o******"   // 0x00
    "><|!**-|^v><*-^v";  // 0x10
constexpr std::string_view kLowMask =
    "....L..L........"
    "................";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUc}YPf"   // 0x90
    "aiounNao?--**!<>"   // 0xA0
    "aaaxuuukkuxkjjjk"   // 0xB0
    "mvwtqnttmlvwtqnv"   // 0xC0
    "vwwmmllnnjl#####"   // 0xD0
    "aBG{SsutFOOd*fen"   // 0xE0
    "=gzy**/~f~~*n2# ";  // 0xF0
constexpr std::string_view kHighMask =
    "................"
    "............L..."
    "................"
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLL....."
    "...L............"
    ".LLL....LLL.....";
static_assert(kLowAscii.size() == 32 && kLowMask.size() == 32);
static_assert(kHighAscii.size() == 128 && kHighMask.size() == 128);

}  // namespace

AsciiGlyph Cp437ToAscii(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return {static_cast<char>(byte), false};
  if (byte == 0x7F) return {'*', false};
  if (byte < 0x20) return {kLowAscii[byte], kLowMask[byte] == 'L'};
  return {kHighAscii[byte - 0x80], kHighMask[byte - 0x80] == 'L'};
}

}  // namespace platform
