/*
 * Turns a race in memory into the archive's CSV text through the card writer. The header is asked
 * for with the race and odds columns because each dog's rows are handed both.
 */
#include "archive/archive_rows.h"

#include "base/cp437.h"
#include "cards/card_writer.h"

namespace archive {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  // Text of blanks alone ends here, so npos never enters the arithmetic below.
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

std::string RaceName(const race::RaceHeader& header) {
  std::string name(Trimmed(header.Date.view()));
  for (const std::string_view part : {header.TimeCode.view(), header.TrackCode.view(),
                                      header.RaceNumber.view()}) {
    // A blank part still adds its space: without a time code the name is "12/22/26  SO 5", with
    // two spaces after the date.
    name += ' ';
    name += Trimmed(part);
  }
  return name;
}

std::string ArchiveHeader() {
  return cards::CardHeaderRow(/*race_columns=*/true, /*odds_column=*/true) + std::string(kLineEnd);
}

std::string ArchiveRows(std::string_view name, const race::Race& race,
                        const race::SlotArray<std::int32_t>& odds) {
  // Made once, as it is the same for each dog of the race.
  const std::string race_part = cards::RaceColumns(name, race.Header, Cp437ToUnicode);
  std::string rows;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    cards::AppendDogRows(rows, race_part, race.Dogs[slot], Cp437ToUnicode,
                         cards::OddsText(odds[slot]));
  }
  return rows;
}

}  // namespace archive
