#include "cards/card_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/utf8.h"
#include "cards/card_columns.h"
#include "race/schema.h"

namespace cards {
namespace {

// The bytes a value may hold and be written as they are: code page 437 is ASCII from the blank to
// the tilde, where a byte is its own UTF-8, but for the CSV marks, which must be quoted.
constexpr std::array<bool, 256> kWrittenAsIs = [] {
  std::array<bool, 256> as_is{};
  for (int c = ' '; c <= '~'; ++c) as_is[static_cast<std::size_t>(c)] = c != ',' && c != '"';
  return as_is;
}();

// Most values are such texts.
bool WrittenAsIs(std::string_view cp437) {
  return std::all_of(cp437.begin(), cp437.end(),
                     [](char c) { return kWrittenAsIs[static_cast<std::uint8_t>(c)]; });
}

// The most bytes a record's texts take as fields: each after a comma, at worst every character
// three bytes of UTF-8, each doubled as a quote, and two quotes round it.
template <const auto& kSchema>
constexpr std::size_t MostFieldBytes() {
  std::size_t bytes = 0;
  for (const auto& column : kSchema) {
    if (!column.card_name.empty()) bytes += 1 + 2 + 6 * column.capacity;
  }
  return bytes;
}

// Each text after a comma. The schema is a template argument, so that every column's getter is
// a function known here and called directly (through the table's pointers each was an indirect
// call, most of the time a card took to write); the fields go into a buffer of the most they can
// take and onto the row at once.
template <const auto& kSchema, std::size_t... kColumn, typename Record>
void PutTexts(std::string& row, const Record& record, UnicodeOf unicode_of,
              std::index_sequence<kColumn...>) {
  char fields[MostFieldBytes<kSchema>()];
  char* at = fields;
  const auto put = [&]<std::size_t k>(std::integral_constant<std::size_t, k>) {
    constexpr auto& column = kSchema[k];
    if constexpr (!column.card_name.empty()) {
      *at++ = ',';
      constexpr auto get = column.get;
      const std::string_view text = get(record);
      if (text == column.Blank()) return;
      if (WrittenAsIs(text)) {
        at = std::copy(text.begin(), text.end(), at);
      } else {
        std::string field;
        PutValue(field, text, unicode_of);
        at = std::copy(field.begin(), field.end(), at);
      }
    }
  };
  (put(std::integral_constant<std::size_t, kColumn>{}), ...);
  row.append(fields, static_cast<std::size_t>(at - fields));
}

template <const auto& kSchema, typename Record>
void PutTexts(std::string& row, const Record& record, UnicodeOf unicode_of) {
  PutTexts<kSchema>(row, record, unicode_of, std::make_index_sequence<kSchema.size()>{});
}

template <typename Record, std::size_t N>
void PutNames(std::string& row, const std::array<race::Column<Record>, N>& schema) {
  for (const race::Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    row += ',';
    row += column.card_name;
  }
}

template <std::size_t... kColumn>
bool WhollyBlank(const race::PPLine& line, std::index_sequence<kColumn...>) {
  const auto blank = [&]<std::size_t k>(std::integral_constant<std::size_t, k>) {
    constexpr auto get = race::kPPLineSchema[k].get;
    return get(line) == race::kPPLineSchema[k].Blank();
  };
  return (blank(std::integral_constant<std::size_t, kColumn>{}) && ...);
}

bool WhollyBlank(const race::PPLine& line) {
  return WhollyBlank(line, std::make_index_sequence<race::kPPLineSchema.size()>{});
}

}  // namespace

void PutValue(std::string& row, std::string_view cp437, UnicodeOf unicode_of) {
  if (WrittenAsIs(cp437)) {
    row.append(cp437);
    return;
  }
  std::string utf8;
  for (char c : cp437) AppendUtf8(utf8, unicode_of(static_cast<std::uint8_t>(c)));
  PutField(row, utf8);
}

void PutField(std::string& row, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    row += utf8;
    return;
  }
  // Inner quotes are doubled: a "b" becomes "a ""b""".
  row += '"';
  for (char c : utf8) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

std::string CardHeaderRow(bool race_columns, bool odds_column) {
  std::string row;
  if (race_columns) {
    row += ',';
    row += kRaceColumn;
    PutNames(row, race::kRaceHeaderSchema);
  }
  PutNames(row, race::kDogIdentitySchema);
  if (odds_column) {
    row += ',';
    row += kOddsColumn;
  }
  row += ',';
  row += kLineColumn;
  PutNames(row, race::kPPLineSchema);
  return row.substr(1);
}

std::string RaceColumns(std::string_view name, const race::RaceHeader& header,
                        UnicodeOf unicode_of) {
  std::string part;
  PutField(part, name);
  PutTexts<race::kRaceHeaderSchema>(part, header, unicode_of);
  part += ',';
  return part;
}

void AppendDogRows(std::string& card, std::string_view race_part, const race::DogEntry& dog,
                   UnicodeOf unicode_of, std::optional<std::string_view> odds) {
  std::string dog_part;
  PutTexts<race::kDogIdentitySchema>(dog_part, dog, unicode_of);
  if (odds) {
    dog_part += ',';
    PutField(dog_part, *odds);
  }
  bool any = false;
  for (int line = 1; line <= race::kPPRows; ++line) {
    const race::PPLine& pp = dog.PP[static_cast<std::size_t>(line - 1)];
    if (WhollyBlank(pp)) continue;
    any = true;
    card += race_part;
    card.append(dog_part, 1);
    card += ',';
    card += static_cast<char>('0' + line);
    PutTexts<race::kPPLineSchema>(card, pp, unicode_of);
    card += "\r\n";
  }
  if (!any) {
    card += race_part;
    card.append(dog_part, 1);
    card += ',';
    card.append(race::kPPLineSchema.size(), ',');
    card += "\r\n";
  }
}

std::string OddsText(std::int32_t hundredths) {
  if (hundredths <= 0) return {};
  const std::string cents = std::to_string(100 + hundredths % 100);
  return std::to_string(hundredths / 100) + "." + cents.substr(1);
}

}  // namespace cards
