// Cards of races and starting databases for the tests that hold import against saving each
// race in turn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "race/dog_entry_image.h"
#include "race/race.h"

namespace cards_testing {

inline constexpr const char* kSavesHeader =
    "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,starts\n";

// The rows of one race of the named dogs, in posts 1, 2, ...
inline std::string RaceOf(const std::string& race, const std::vector<std::string>& names) {
  std::string rows;
  int post = 0;
  for (const std::string& name : names) {
    rows += race + ",12/22/26,E,5,SO,1650,30.00,A," + std::to_string(++post) + "," + name + ",4\n";
  }
  return rows;
}

// An index entry, the bytes after its name `filler` (a fresh one has zeros there).
inline std::string IndexEntry(const std::string& name, int record, char filler = '\0') {
  std::string entry(22, filler);
  entry[0] = static_cast<char>(name.size());
  entry.replace(1, name.size(), name);
  entry.replace(18, 4, std::string{static_cast<char>(record), 0, 0, 0});
  return entry;
}

// DOGINFO.DAT of `count` dogs named "OLD 0", "OLD 1", ...
inline std::string OldRecords(int count) {
  std::string info;
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  for (int i = 0; i < count; ++i) {
    race::DogEntry dog = race::BlankDogEntry();
    dog.Name = "OLD " + std::to_string(i);
    race::EncodeDogEntry(dog, image);
    info.append(image.begin(), image.end());
  }
  return info;
}

}  // namespace cards_testing
