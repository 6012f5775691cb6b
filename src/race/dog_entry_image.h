// The 565-byte storage image of a DogEntry, the record the dog database keeps: the identity
// texts in order, then the six rows column by column (the six RaceDate values, then the six
// TimeCode values, and so on). Each text is its length byte and its characters, the bytes after
// the length included as they stand in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "race/records.h"

namespace race {

inline constexpr std::size_t kDogEntryBytes = 565;

void EncodeDogEntry(const DogEntry& dog, std::span<std::uint8_t, kDogEntryBytes> image);
// A length byte above a text's capacity is cut to the capacity.
DogEntry DecodeDogEntry(std::span<const std::uint8_t, kDogEntryBytes> image);

// Whether every text's length byte is within its capacity, as in every image EncodeDogEntry
// makes: an image where one is not was never written by a save.
bool DogEntryLengthsFit(std::span<const std::uint8_t, kDogEntryBytes> image);

}  // namespace race
