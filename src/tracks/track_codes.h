// The two-letter track codes and their track numbers 1..64, which select a track's record in
// TKREC.DAT. Some tracks have two or three codes; those share one record.
#pragma once

#include <cstdint>
#include <string_view>

namespace tracks {

// The track number of the first two characters of `code`, compared exactly (no case folding);
// 0 for a code not in the table and for a text shorter than two characters.
std::int16_t LookupTrackNumber(std::string_view code);

}  // namespace tracks
