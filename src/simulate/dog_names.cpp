/*
 * Makes names from three fixed word lists, in two ways. DogName computes a name from an index and
 * keeps nothing between calls: the index is scattered over the kDogNames combinations, and the
 * result is split into one position in each list. SireName and DamName draw two words from the
 * caller's RandomSource, so their names can repeat. The order and length of the lists decide which
 * name an index gets, so changing them renames dogs.
 */
#include "simulate/dog_names.h"

#include <array>
#include <numeric>
#include <string_view>

namespace simulate {
namespace {

// Words of at most five letters, so that three and two blanks fit a 17-character box; no word
// is in two lists.
constexpr std::array<std::string_view, 160> kFirst = {
    "BIG", "BLUE", "BOLD", "BRAVE", "CHIEF", "COOL", "DARK", "DUSTY", "FAST", "GOLD", "GRAND",
    "GREY", "HAPPY", "IRISH", "JOLLY", "KEEN", "LUCKY", "MAGIC", "MISTY", "NOBLE", "OLD", "PROUD",
    "QUICK", "RAPID", "RED", "ROYAL", "SILK", "SLY", "SUNNY", "SWIFT", "TOP", "WILD", "ABLE",
    "AGILE", "ALERT", "ALPHA", "AMBER", "AZURE", "BALMY", "BLACK", "BONNY", "BRASH", "BRISK",
    "BROAD", "BROWN", "BUSY", "CALM", "CANNY", "CHIC", "CLEAN", "CLEAR", "CRISP", "DANDY", "DEAR",
    "DEEP", "DIZZY", "EAGER", "EARLY", "EASY", "ELITE", "EPIC", "EVEN", "FAIR", "FANCY", "FIERY",
    "FINE", "FIRST", "FIZZY", "FLEET", "FOGGY", "FREE", "FRESH", "FUNNY", "FUZZY", "GIANT", "GIDDY",
    "GLAD", "GOOD", "GREAT", "GREEN", "HANDY", "HARDY", "HASTY", "HIGH", "HOT", "ICY", "IDEAL",
    "IVORY", "JAZZY", "JUMBO", "KIND", "LEAN", "LOFTY", "LONE", "LONG", "LOUD", "LOYAL", "LUNAR",
    "MAJOR", "MERRY", "MILD", "MINTY", "MOODY", "NEAT", "NEW", "NIFTY", "NORTH", "ODD", "PALE",
    "PERKY", "PINK", "POLAR", "POSH", "PRIME", "PURE", "QUIET", "RARE", "READY", "REGAL", "RICH",
    "ROCKY", "ROSY", "ROUGH", "RUSTY", "SANDY", "SASSY", "SAVVY", "SHARP", "SHINY", "SHY", "SLEEK",
    "SLICK", "SMART", "SMOKY", "SNOWY", "SOLAR", "SOLID", "SOUTH", "SPICY", "STARK", "STONY",
    "STOUT", "SUPER", "SWEET", "TALL", "TIDY", "TINY", "TOUGH", "TRUE", "VIVID", "WARM", "WEST",
    "WHITE", "WINDY", "WISE", "WITTY", "YOUNG", "ZANY", "ZESTY", "CURLY"};
// Serves all three kinds of name: the middle word of a dog, the second of a sire and the first of
// a dam.
constexpr std::array<std::string_view, 159> kMiddle = {
    "ACE", "ANGEL", "ARROW", "BAY", "BEAR", "CLOUD", "COMET", "DAWN", "EAGLE", "FLAME", "FOX",
    "GHOST", "HAWK", "JET", "KING", "LADY", "LION", "MOON", "NIGHT", "OCEAN", "PIPER", "QUEEN",
    "RIVER", "ROSE", "SABLE", "STAR", "STORM", "TIGER", "VALE", "WAVE", "WIND", "ZENA", "BARON",
    "BEACH", "BEE", "BELL", "BIRCH", "BISON", "BLOOM", "BROOK", "BUCK", "CAPE", "CEDAR", "CHAMP",
    "CLIFF", "CORAL", "CREEK", "CROWN", "CUB", "DAISY", "DELTA", "DOVE", "DRAKE", "DUKE", "DUNE",
    "EARL", "ELM", "EMBER", "FERN", "FIELD", "FINCH", "FLINT", "FROST", "GALE", "GLEN", "GROVE",
    "HARE", "HAVEN", "HAZEL", "HEATH", "HERON", "HILL", "HOLLY", "IRIS", "ISLE", "IVY", "JEWEL",
    "KITE", "LAKE", "LARK", "LEAF", "LILY", "LYNX", "MAPLE", "MARSH", "MESA", "MINK", "MOOR",
    "MOSS", "MOTH", "OAK", "ONYX", "ORBIT", "OTTER", "OWL", "PALM", "PEAK", "PEARL", "PINE", "PLUM",
    "PONY", "RAVEN", "REEF", "RIDGE", "ROBIN", "ROCK", "SEAL", "SHORE", "SKY", "SNOW", "STAG",
    "STONE", "SWAN", "THORN", "TIDE", "TOPAZ", "TULIP", "VIPER", "WOLF", "WREN", "YEW", "ZEBRA",
    "COBRA", "CROW", "DINGO", "ELK", "GECKO", "HOUND", "IBIS", "KOALA", "LEMUR", "LLAMA", "MOOSE",
    "NEWT", "ORCA", "PANDA", "PUMA", "QUAIL", "RHINO", "SHARK", "TROUT", "VIXEN", "WHALE", "YAK",
    "ATLAS", "COAST", "COVE", "CREST", "GLADE", "LOTUS", "NOVA", "OASIS", "OPAL", "PRISM", "REALM",
    "SPIRE", "SWORD", "TOWER", "VAULT"};
constexpr std::array<std::string_view, 148> kLast = {
    "BLAZE", "BOLT", "BOY", "CHASE", "CHIME", "DANCE", "DASH", "DREAM", "FLASH", "FLYER", "GIRL",
    "GLORY", "HERO", "JOY", "LEAP", "LIGHT", "MIST", "PRIDE", "QUEST", "RACER", "RUN", "RUSH",
    "SONG", "SPARK", "SPIN", "STEP", "SURGE", "TALE", "TRAIL", "VIEW", "WAY", "ZIP", "AIR", "BEAT",
    "BLISS", "BLUR", "BOOM", "BOUND", "BUZZ", "CHARM", "CHEER", "CLASH", "CLIMB", "CURVE", "DART",
    "DRIFT", "DRIVE", "ECHO", "FAME", "FEAT", "FIRE", "FLAIR", "FLING", "FLOW", "FORCE", "FURY",
    "GAME", "GIFT", "GLEAM", "GLIDE", "GLOW", "GOAL", "GRACE", "GRIT", "HASTE", "HOPE", "HUNT",
    "JIVE", "JUMP", "KICK", "KISS", "LASS", "LUCK", "LURE", "MARCH", "MATCH", "MERIT", "MOVE",
    "NERVE", "NOTE", "OMEN", "PACE", "PLAY", "PLUCK", "POWER", "PRIZE", "PULSE", "PUNCH", "QUIP",
    "RALLY", "RAY", "REIGN", "RHYME", "RIDE", "RIOT", "ROAR", "ROMP", "ROUTE", "RULE", "SAGA",
    "SHINE", "SHOT", "SHOW", "SLIDE", "SMILE", "SOAR", "SPEED", "SPELL", "SPREE", "STORY", "STRUT",
    "SWAY", "SWING", "SWISH", "TEMPO", "TOAST", "TOUCH", "TREAT", "TRICK", "TRIP", "TROT", "TUNE",
    "TWIST", "VIBE", "VIGOR", "VOGUE", "VOICE", "VOLT", "WALTZ", "WHIRL", "WHIZ", "WING", "WISH",
    "ZEAL", "ZEST", "ZING", "ZOOM", "LAD", "MISS", "BELLE", "BEAU", "ROGUE", "SCAMP", "REBEL",
    "ROVER", "BARD", "CHAP", "DUDE"};

// The bases DogName splits a number by: the first word counts in ones, the middle word in 160s and
// the last in 160 x 159 = 25440s.
constexpr long kFirstWords = static_cast<long>(kFirst.size());
constexpr long kMiddleWords = static_cast<long>(kMiddle.size());
// A change in a list's length has to be matched in kDogNames, or the build stops here. The array
// sizes are written by hand, so a word removed without lowering its size leaves an empty text at
// the end, which this check does not see.
static_assert(kDogNames == kFirstWords * kMiddleWords * static_cast<long>(kLast.size()));
// Prime to kDogNames, so multiplying by it modulo kDogNames visits every name once; near the
// golden section of it, so that neighbouring indexes differ in every word.
constexpr long kStride = 2326973;
// With a common factor the products would reach only part of the numbers below kDogNames, and
// names would repeat early. Its prime factors are now 2, 3, 5, 37 and 53; new list lengths bring
// others.
static_assert(std::gcd(kStride, kDogNames) == 1);

// For a dog the inner call joins at most 5 + 1 + 5 = 11 characters and the outer adds 6, which
// makes the 17 of the box.
std::string Words(std::string_view a, std::string_view b) {
  std::string name(a);
  name += ' ';
  name += b;
  return name;
}

}  // namespace

std::string DogName(long index) {
  // Reducing the index first keeps the product below about 8.8 x 10^12, which still needs a long
  // of more than 32 bits. The index must not be negative, as the list positions would be too.
  const long name = index % kDogNames * kStride % kDogNames;
  // Index 1 gives name 2326973: 2326973 % 160 = 93, 2326973 / 160 % 159 = 74 and 2326973 / 25440 =
  // 91, so LONE ISLE REIGN. The last position needs no remainder, as name is below kDogNames.
  return Words(kFirst[static_cast<std::size_t>(name % kFirstWords)],
               Words(kMiddle[static_cast<std::size_t>(name / kFirstWords % kMiddleWords)],
                     kLast[static_cast<std::size_t>(name / (kFirstWords * kMiddleWords))]));
}

// The words are drawn one statement at a time: the order of a call's arguments is not fixed.
std::string SireName(RandomSource& random) {
  const auto first = static_cast<std::size_t>(random.Below(static_cast<int>(kFirst.size())));
  const auto second = static_cast<std::size_t>(random.Below(static_cast<int>(kMiddle.size())));
  return Words(kFirst[first], kMiddle[second]);
}

// One of 159 x 148 = 23532 pairs; the middle word is drawn first, and swapping the draws would
// change the names.
std::string DamName(RandomSource& random) {
  const auto first = static_cast<std::size_t>(random.Below(static_cast<int>(kMiddle.size())));
  const auto second = static_cast<std::size_t>(random.Below(static_cast<int>(kLast.size())));
  return Words(kMiddle[first], kLast[second]);
}

}  // namespace simulate
