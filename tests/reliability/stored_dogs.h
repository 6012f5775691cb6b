// A dog database of numbered dogs for the tests of whole changes, and the files as they stand.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "dogdb/dog_database.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "reliability/traced_run.h"

namespace reliability {

// The two files' bytes.
struct DogFiles {
  std::string info, index;
  bool operator==(const DogFiles&) const = default;
};

// "OLD 0000", "OLD 0001", ...: names in record order are in index order.
inline std::string StoredName(int i) { return "OLD " + std::to_string(10000 + i).substr(1); }

// `count` dogs, dog i in record i, each with a sire and starts of its own.
inline DogFiles StoredDogs(int count) {
  DogFiles made;
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  std::array<std::uint8_t, dogdb::kDogIndexEntryBytes> entry;
  for (int i = 0; i < count; ++i) {
    race::DogEntry dog = race::BlankDogEntry();
    dog.Name = StoredName(i);
    dog.Starts = std::to_string(i % 90 + 10);
    dog.Sire = "SIRE " + std::to_string(i);
    race::EncodeDogEntry(dog, image);
    made.info.append(image.begin(), image.end());
    dogdb::EncodeDogIndexEntry({Text<17>(StoredName(i)), i}, entry);
    made.index.append(entry.begin(), entry.end());
  }
  return made;
}

inline DogFiles DogFilesIn(const std::filesystem::path& directory) {
  return {FileBytes(directory / "DOGINFO.DAT"), FileBytes(directory / "DOGINDEX.DAT")};
}

}  // namespace reliability
