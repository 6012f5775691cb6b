// The archive of the races handicapped: RACES.CSV in the data directory, every race a save
// stored, as the rows of a card (the race, its dogs and their past performances, and today's
// odds where known), one race after another in the order they were last saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "race/race.h"

namespace archive {

inline constexpr std::string_view kArchiveFileName = "RACES.CSV";
// The archive rewritten, while a race saved again takes the place of its earlier rows.
inline constexpr std::string_view kArchiveTempName = "races.tmp";

// A race typed at the screens is named by its date, time code, track and race number, each as
// its box holds it without blanks around: "12/22/26 E SO 5".
std::string RaceName(const race::RaceHeader& header);

// The archive's first row, with its line end: the columns of a card, today's odds among them.
std::string ArchiveHeader();

// The race's rows as the archive keeps them, each with its line end: slots 1..DogCount, each
// with its odds in hundredths (0: not known).
std::string ArchiveRows(std::string_view name, const race::Race& race,
                        const race::SlotArray<std::int32_t>& odds);

}  // namespace archive
