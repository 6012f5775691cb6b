// TKREC.DAT, the track records: one 78-byte record per track number (record n - 1 for track n),
// six entries each. A filled entry is twelve characters: the distance in feet right-aligned in
// four, three spaces, the record time as "00.00"; an empty entry has length 0. Every operation
// opens the file, reads one record and closes it again, so nothing is cached; a write replaces
// the whole file through tkrec.tmp. Any failure on the file is the file layer's run-time error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/text.h"

#include "files/file_system.h"

namespace tracks {

inline constexpr std::string_view kTrackRecordFileName = "tkrec.dat";
inline constexpr std::string_view kTrackRecordTempName = "tkrec.tmp";
inline constexpr int kTrackRecordEntries = 6;

using TrackRecordEntry = Text<12>;
// Entry k (1..6) at [k - 1], in the order the user typed them (not sorted).
using TrackRecordSet = std::array<TrackRecordEntry, kTrackRecordEntries>;
inline constexpr std::size_t kTrackRecordSetBytes = 78;

// The record time, in seconds per foot, of a distance the file does not know.
inline constexpr double DefaultRecordPace = 0.01832;
// What a record whose six entries would all be empty holds instead.
inline constexpr std::string_view kNoDistanceEntry = "0000   00.00";

void EncodeTrackRecordSet(const TrackRecordSet& set,
                          std::span<std::uint8_t, kTrackRecordSetBytes> image);
// A length byte above 12 is cut to 12.
TrackRecordSet DecodeTrackRecordSet(std::span<const std::uint8_t, kTrackRecordSetBytes> image);

// TKREC.DAT of one data directory.
class TrackRecords {
 public:
  // kEachTime reads the file for every question, so a record another program wrote is seen at
  // once; kOnce reads each track's record once and answers from memory after, for a command
  // that rates many races and writes no record.
  enum class Reading { kEachTime, kOnce };
  explicit TrackRecords(files::DataDirectory& files, Reading reading = Reading::kEachTime)
      : files_(files), reading_(reading) {}

  // The record time of `distance` feet at the track: the time of the last entry carrying that
  // distance, else distance x DefaultRecordPace. Track 0 (an unknown code) does not read the
  // file.
  double RecordTime(std::int16_t track_number, std::int16_t distance) const;

  // Track 1..64's record.
  TrackRecordSet Read(std::int16_t track_number) const;

  // Rewrites the track's record from the editor's six rows: a row whose distance is not above
  // 0 is dropped; a record left with no entry gets "0000   00.00" as entry 1. The new TKREC.DAT
  // is on disk, with the old one's mode and owner, before it takes the old one's name; a
  // failure leaves the old file whole and no tkrec.tmp.
  void Write(std::int16_t track_number, const std::array<Text<4>, kTrackRecordEntries>& distances,
             const std::array<Text<5>, kTrackRecordEntries>& records) const;

 private:
  TrackRecordSet Set(std::int16_t track_number) const;

  files::DataDirectory& files_;
  Reading reading_;
  mutable std::array<std::optional<TrackRecordSet>, 64> read_{};
};

// What the record editor's distance and record boxes of one row show for an entry: its four
// distance characters and its five record characters when the distance is above 0, else four
// blanks and "00.00".
struct TrackRecordRow {
  Text<4> Distance;
  Text<5> Record;
};
TrackRecordRow EditorRow(const TrackRecordEntry& entry);

}  // namespace tracks
