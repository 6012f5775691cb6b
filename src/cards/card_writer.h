// The rows of a card file as the export and the simulation write them: RFC 4180 with CRLF line
// ends, each text as the box holds it in UTF-8, empty for a box's blank value, which typing
// nothing gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cards/card_text.h"
#include "race/records.h"

namespace cards {

// The header row (without its line end): with `race_columns`, `race` and the race header's
// columns first; then the dog's (with `odds_column`, `odds` after them), `line` and the
// past-performance line's.
std::string CardHeaderRow(bool race_columns, bool odds_column = false);

// The race columns of every row of a race: its name (UTF-8, as the card gives it) and its
// header's texts, each followed by its comma.
std::string RaceColumns(std::string_view name, const race::RaceHeader& header,
                        UnicodeOf unicode_of);

// The dog's rows, each after `race_part` (empty or RaceColumns): one per past-performance row
// that is not wholly blank, with its line number, or one with the line columns empty. With
// `odds` the rows have the odds column, holding its text (empty where not known).
void AppendDogRows(std::string& card, std::string_view race_part, const race::DogEntry& dog,
                   UnicodeOf unicode_of, std::optional<std::string_view> odds = std::nullopt);

// Today's odds in hundredths as the odds column writes them: 350 is "3.50"; 0 (not known) is
// empty.
std::string OddsText(std::int32_t hundredths);

// A value as one CSV field: its code page 437 characters in UTF-8, quoted where it must be.
void PutValue(std::string& row, std::string_view cp437, UnicodeOf unicode_of);
// A UTF-8 text as one CSV field, quoted where it must be.
void PutField(std::string& row, std::string_view utf8);

}  // namespace cards
