/*
 * Parses the text of an entry box with the shared date and number helpers and tests the result.
 * The track record and the dog count are split into a parse and a range test, so a caller can keep
 * the number it has just checked.
 */
#include "race/entry_checks.h"

#include "base/dates.h"
#include "base/number_text.h"
#include "base/field_kinds.h"

namespace race {

bool IsRaceDate(std::string_view date) { return DayNumber(date) != 0; }

bool IsRaceDistance(std::string_view distance) {
  const std::int32_t feet = IntegerValue(distance);
  return feet >= 800 && feet <= 3500;
}

double TrackRecordSeconds(std::string_view record) { return DecimalValue(record); }
bool IsRecordInRange(double seconds) { return seconds >= 10.0 && seconds <= 75.0; }

std::int16_t DogCountOf(std::string_view count) {
  return static_cast<std::int16_t>(IntegerValue(count));
}
bool IsDogCountInRange(std::int16_t count) { return count >= 2 && count <= 9; }

bool IsTimeCode(std::string_view code) {
  return code == "A" || code == "E" || code == "S" || code == "M";
}

bool IsRaceNumber(std::string_view number) {
  const std::int32_t value = IntegerValue(number);
  return value >= 1 && value <= 99;
}

bool StartsCoverPlacings(std::string_view starts, std::string_view wins, std::string_view places,
                         std::string_view shows) {
  // Equality passes: 10 starts cover 5, 3 and 2 placings but not 5, 3 and 3.
  return IntegerValue(starts) >= IntegerValue(wins) + IntegerValue(places) + IntegerValue(shows);
}

bool HasDogName(std::string_view name) {
  // Must equal the capacity of DogEntry::Name, since only a text of exactly that many spaces is
  // the blank value.
  constexpr std::size_t kNameCapacity = 17;
  return name.size() != kNameCapacity || name.find_first_not_of(' ') != std::string_view::npos;
}

bool IsPosition(std::string_view caption) { return IntegerValue(caption) != 0; }
bool IsRunningTime(std::string_view caption) { return caption != kBlankDecimal2; }

}  // namespace race
