/*
 * Builds the one list of names a card's header row is matched against, and the boxes its values
 * are typed into. The schemas' card names are appended in a fixed order, and each name's position
 * is kept so that the reader can find its value in a row. The list, the odds box and the date
 * checks are function statics, made on first use and then shared by reference.
 */
#include "cards/card_columns.h"

#include "base/dates.h"

namespace cards {
namespace {

template <typename Record, std::size_t N>
void AddNames(const std::array<race::Column<Record>, N>& schema,
              std::vector<std::string_view>& names, std::array<std::size_t, N>& at) {
  for (std::size_t i = 0; i < N; ++i) {
    at[i] = kNoColumn;
    // A schema text without a card name keeps kNoColumn, which the reader takes as a column not
    // given.
    if (schema[i].card_name.empty()) continue;
    // Taken before the push, so it is the index the name is about to get: `race` holds 0, the
    // first named header text 1.
    at[i] = names.size();
    names.push_back(schema[i].card_name);
  }
}

CardColumns MakeCardColumns() {
  CardColumns columns;
  columns.race = columns.names.size();
  columns.names.push_back(kRaceColumn);
  AddNames(race::kRaceHeaderSchema, columns.names, columns.header);
  AddNames(race::kDogIdentitySchema, columns.names, columns.dog);
  columns.odds = columns.names.size();
  columns.names.push_back(kOddsColumn);
  columns.line = columns.names.size();
  columns.names.push_back(kLineColumn);
  AddNames(race::kPPLineSchema, columns.names, columns.pp);
  return columns;
}

// The date boxes check their value as the edit ends.
const BoxCheck& DateCheck() {
  static const std::string message = AlertMessage(kDateAlert);
  static const BoxCheck check{IsValidDate, message};
  return check;
}

const BoxCheck& MonthYearCheck() {
  static const std::string message = AlertMessage(kMonthYearAlert);
  static const BoxCheck check{IsValidMonthYear, message};
  return check;
}

}  // namespace

const CardColumns& TheCardColumns() {
  static const CardColumns columns = MakeCardColumns();
  return columns;
}

std::size_t PostField() {
  for (std::size_t i = 0; i < race::kDogIdentitySchema.size(); ++i) {
    if (race::kDogIdentitySchema[i].card_name == kPostColumn) return i;
  }
  // The race builder indexes the dog columns with this result unchecked, so the dog schema must
  // keep a text named `post`.
  return kNoColumn;
}

BoxShape BoxOf(FieldKind kind, std::size_t capacity) {
  BoxShape box;
  box.capacity = static_cast<int>(capacity);
  box.template_text = TemplateOf(kind);
  switch (kind) {
    case KindDigits:
    case KindDecimal2:
    case KindDecimal1:
      box.chars = BoxChars::Digits;
      break;
    case KindDate:
      box.chars = BoxChars::Digits;
      // The box holds only a pointer, so the check has to be a static that outlives it.
      box.check = &DateCheck();
      break;
    case KindMonthYear:
      box.chars = BoxChars::Digits;
      box.check = &MonthYearCheck();
      break;
    case KindLetters:
      box.chars = BoxChars::Letters;
      box.capitals = true;
      break;
    case KindText:
    default:
      box.chars = BoxChars::Printable;
      box.capitals = true;
      break;
  }
  return box;
}

const BoxShape& OddsBox() {
  static const BoxShape box{BoxChars::Digits, false, 6, "000.00", nullptr};
  return box;
}

// Skips the point and reads the digits as one number: "012.75" goes 0, 1, 12, 127, 1275. This
// needs the box's two decimals filled in, as a bare "3.5" would give 35. No digits give 0, below
// kLeastOdds.
std::int32_t OddsHundredths(std::string_view typed) {
  std::int32_t hundredths = 0;
  for (char c : typed) {
    if (c >= '0' && c <= '9') hundredths = hundredths * 10 + (c - '0');
  }
  return hundredths;
}

std::string AlertMessage(const race::AlertLines& lines) {
  std::string message;
  for (std::string_view line : lines) {
    if (line.empty() || line.starts_with("ANY")) continue;
    // Added only between kept lines, so a skipped line leaves no double blank.
    if (!message.empty()) message += ' ';
    message += line;
  }
  return message;
}

}  // namespace cards
