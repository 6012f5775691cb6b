// The columns of a card file, taken from the record schemas: the race header's texts, a dog's
// identity and a past-performance line's texts by their card names, with the columns that only
// a card has, `race`, `odds` and `line`. And the box each text is typed into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_kinds.h"
#include "cards/box_value.h"
#include "race/entry_checks.h"
#include "race/schema.h"

namespace cards {

inline constexpr std::string_view kRaceColumn = "race";
inline constexpr std::string_view kLineColumn = "line";
inline constexpr std::string_view kPostColumn = "post";
// Today's odds of a dog: a column of the card that no record holds.
inline constexpr std::string_view kOddsColumn = "odds";

// A column the card does not give a text of the schema.
inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// Every name a card may give, and where each schema text's name stands among them.
struct CardColumns {
  std::vector<std::string_view> names;
  std::size_t race = kNoColumn;
  std::size_t line = kNoColumn;
  std::size_t odds = kNoColumn;
  std::array<std::size_t, race::kRaceHeaderSchema.size()> header{};
  std::array<std::size_t, race::kDogIdentitySchema.size()> dog{};
  std::array<std::size_t, race::kPPLineSchema.size()> pp{};
};
const CardColumns& TheCardColumns();

// The position of `post` in the dog schema.
std::size_t PostField();

// The box of a text of this kind and capacity, as the entry screens build it.
BoxShape BoxOf(FieldKind kind, std::size_t capacity);

// Today's odds to 1 are typed as a past line's odds are, into a box one digit wider: "350" and
// "3.5" are 3.50. Kept in hundredths; 0 is not known.
inline constexpr std::int32_t kLeastOdds = 5;       // 0.05 to 1
inline constexpr std::int32_t kGreatestOdds = 99999;  // 999.99 to 1
const BoxShape& OddsBox();
// The hundredths of a typed odds box ("003.50" is 350).
std::int32_t OddsHundredths(std::string_view typed);

// An alert's lines as one message: joined by a blank, without the line that asks for a key.
std::string AlertMessage(const race::AlertLines& lines);

}  // namespace cards
