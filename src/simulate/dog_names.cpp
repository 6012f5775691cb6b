#include "simulate/dog_names.h"

#include <array>
#include <string_view>

namespace simulate {
namespace {

// Words of at most five letters, so that three and two blanks fit a 17-character box.
constexpr std::array<std::string_view, 32> kFirst = {
    "BIG",   "BLUE",  "BOLD",  "BRAVE", "CHIEF", "COOL",  "DARK",  "DUSTY",
    "FAST",  "GOLD",  "GRAND", "GREY",  "HAPPY", "IRISH", "JOLLY", "KEEN",
    "LUCKY", "MAGIC", "MISTY", "NOBLE", "OLD",   "PROUD", "QUICK", "RAPID",
    "RED",   "ROYAL", "SILK",  "SLY",   "SUNNY", "SWIFT", "TOP",   "WILD"};
constexpr std::array<std::string_view, 32> kMiddle = {
    "ACE",   "ANGEL", "ARROW", "BAY",   "BEAR",  "CLOUD", "COMET", "DAWN",
    "EAGLE", "FLAME", "FOX",   "GHOST", "HAWK",  "JET",   "KING",  "LADY",
    "LION",  "MOON",  "NIGHT", "OCEAN", "PIPER", "QUEEN", "RIVER", "ROSE",
    "SABLE", "STAR",  "STORM", "TIGER", "VALE",  "WAVE",  "WIND",  "ZENA"};
constexpr std::array<std::string_view, 32> kLast = {
    "BLAZE", "BOLT",  "BOY",   "CHASE", "CHIME", "DANCE", "DASH",  "DREAM",
    "FLASH", "FLYER", "GIRL",  "GLORY", "HERO",  "JOY",   "LEAP",  "LIGHT",
    "MIST",  "PRIDE", "QUEST", "RACER", "RUN",   "RUSH",  "SONG",  "SPARK",
    "SPIN",  "STEP",  "SURGE", "TALE",  "TRAIL", "VIEW",  "WAY",   "ZIP"};

constexpr long kNames = 32L * 32 * 32;
// Odd, so multiplying by it modulo 2^15 visits every name once.
constexpr long kStride = 20011;

std::string Words(std::string_view a, std::string_view b) {
  std::string name(a);
  name += ' ';
  name += b;
  return name;
}

}  // namespace

std::string DogName(long index) {
  const long name = (index % kNames) * kStride % kNames;
  return Words(kFirst[static_cast<std::size_t>(name % 32)],
               Words(kMiddle[static_cast<std::size_t>(name / 32 % 32)],
                     kLast[static_cast<std::size_t>(name / 1024)]));
}

// The words are drawn one statement at a time: the order of a call's arguments is not fixed.
std::string SireName(RandomSource& random) {
  const auto first = static_cast<std::size_t>(random.Below(32));
  const auto second = static_cast<std::size_t>(random.Below(32));
  return Words(kFirst[first], kMiddle[second]);
}

std::string DamName(RandomSource& random) {
  const auto first = static_cast<std::size_t>(random.Below(32));
  const auto second = static_cast<std::size_t>(random.Below(32));
  return Words(kMiddle[first], kLast[second]);
}

}  // namespace simulate
