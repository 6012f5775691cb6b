#include "cards/card_writer.h"

#include "base/utf8.h"
#include "cards/card_columns.h"
#include "race/schema.h"

namespace cards {
namespace {

// Each text after a comma.
template <typename Record, std::size_t N>
void PutTexts(std::string& row, const std::array<Column<Record>, N>& schema, const Record& record,
              UnicodeOf unicode_of) {
  for (const Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    row += ',';
    const std::string_view text = column.get(record);
    if (text != column.Blank()) PutValue(row, text, unicode_of);
  }
}

template <typename Record, std::size_t N>
void PutNames(std::string& row, const std::array<Column<Record>, N>& schema) {
  for (const Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    row += ',';
    row += column.card_name;
  }
}

bool WhollyBlank(const PPLine& line) {
  for (const Column<PPLine>& column : kPPLineSchema) {
    if (column.get(line) != column.Blank()) return false;
  }
  return true;
}

}  // namespace

void PutValue(std::string& row, std::string_view cp437, UnicodeOf unicode_of) {
  std::string utf8;
  for (char c : cp437) AppendUtf8(utf8, unicode_of(static_cast<std::uint8_t>(c)));
  PutField(row, utf8);
}

void PutField(std::string& row, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    row += utf8;
    return;
  }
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
    PutNames(row, kRaceHeaderSchema);
  }
  PutNames(row, kDogIdentitySchema);
  if (odds_column) {
    row += ',';
    row += kOddsColumn;
  }
  row += ',';
  row += kLineColumn;
  PutNames(row, kPPLineSchema);
  return row.substr(1);
}

std::string RaceColumns(std::string_view name, const RaceHeader& header, UnicodeOf unicode_of) {
  std::string part;
  PutField(part, name);
  PutTexts(part, kRaceHeaderSchema, header, unicode_of);
  part += ',';
  return part;
}

void AppendDogRows(std::string& card, std::string_view race_part, const DogEntry& dog,
                   UnicodeOf unicode_of, std::optional<std::string_view> odds) {
  std::string dog_part;
  PutTexts(dog_part, kDogIdentitySchema, dog, unicode_of);
  if (odds) {
    dog_part += ',';
    PutField(dog_part, *odds);
  }
  bool any = false;
  for (int line = 1; line <= kPPRows; ++line) {
    const PPLine& pp = dog.PP[static_cast<std::size_t>(line - 1)];
    if (WhollyBlank(pp)) continue;
    any = true;
    card += race_part;
    card.append(dog_part, 1);
    card += ',';
    card += std::to_string(line);
    PutTexts(card, kPPLineSchema, pp, unicode_of);
    card += "\r\n";
  }
  if (!any) {
    card += race_part;
    card.append(dog_part, 1);
    card += ',';
    card.append(kPPLineSchema.size(), ',');
    card += "\r\n";
  }
}

std::string OddsText(std::int32_t hundredths) {
  if (hundredths <= 0) return {};
  const std::string cents = std::to_string(100 + hundredths % 100);
  return std::to_string(hundredths / 100) + "." + cents.substr(1);
}

}  // namespace cards
