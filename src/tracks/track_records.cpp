#include "tracks/track_records.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "files/file_replacement.h"
#include "files/file_system.h"
#include "files/runtime_error.h"
#include "tracks/track_codes.h"

namespace tracks {

namespace {

constexpr std::size_t kEntryBytes = TrackRecordEntry::kBytes;
static_assert(kTrackRecordSetBytes == kTrackRecordEntries * kEntryBytes);

// Characters 1-4 the distance, 5-7 blanks, 8-12 the record time.
constexpr std::size_t kDistanceLength = 4;
constexpr std::size_t kRecordAt = 7;
constexpr std::size_t kRecordLength = 5;
static_assert(kRecordAt + kRecordLength == TrackRecordEntry::kCapacity);

constexpr std::string_view kNoDistance = "    ";
constexpr std::string_view kNoRecord = "00.00";

std::string_view DistanceOf(const TrackRecordEntry& entry) {
  return entry.view().substr(0, kDistanceLength);
}

std::string_view RecordOf(const TrackRecordEntry& entry) {
  const std::string_view text = entry.view();
  return text.substr(text.size() - std::min(text.size(), kRecordLength));
}

// The distance right-aligned in four characters, three spaces, the record text.
TrackRecordEntry ComposeEntry(int feet, std::string_view record) {
  char text[TrackRecordEntry::kCapacity];
  std::fill(std::begin(text), std::end(text), ' ');
  char digits[kDistanceLength];
  // Four characters that read as a number above 0 have at most four digits.
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), feet);
  assert(error == std::errc());
  const auto width = static_cast<std::size_t>(end - digits);
  std::copy(std::begin(digits), end, text + (kDistanceLength - width));
  std::copy(record.begin(), record.end(), text + kRecordAt);
  return std::string_view(text, kRecordAt + record.size());
}

// Opened and closed by each operation: recordbook may rewrite a record between two lookups.
files::RecordFile TrackRecordFile(files::DataDirectory& files) {
  return files::RecordFile(files, std::string(kTrackRecordFileName), kTrackRecordSetBytes);
}

TrackRecordSet ReadRecord(files::DataDirectory& files, std::int16_t track_number) {
  files::RecordFile file = TrackRecordFile(files);
  file.Open(files::RecordFile::Access::kRead);
  std::array<std::uint8_t, kTrackRecordSetBytes> image{};
  file.Read(track_number - 1, image);
  file.Close();
  return DecodeTrackRecordSet(image);
}

// A file of any size is copied in pieces of this many records.
constexpr std::int64_t kCopyBlockRecords = 1024;

// The file is rewritten whole with the one record changed, and the new copy replaces it in one
// rename: a crash or a power cut leaves the old file or the new one, never a torn record.
// Whatever the file holds besides is copied as it is, a partial record at its end included.
// Past the end of the file is error 100, as for any record position (at the end appends).
void ReplaceRecord(files::DataDirectory& files, std::int16_t track_number,
                   std::span<const std::uint8_t, kTrackRecordSetBytes> image) {
  files::RecordFile old = TrackRecordFile(files);
  old.Open(files::RecordFile::Access::kRead);
  const std::int64_t count = old.Count();
  const std::int64_t position = track_number - 1;
  if (position > count) throw files::RuntimeError(files::kErrorDiskRead, old.name());

  files::FileReplacement replacement(files, std::string(kTrackRecordTempName),
                                        std::string(kTrackRecordFileName), kTrackRecordSetBytes);
  files::RecordFile& copy = replacement.file();
  std::vector<std::uint8_t> block(
      static_cast<std::size_t>(std::min(count, kCopyBlockRecords)) * kTrackRecordSetBytes);
  for (std::int64_t at = 0; at < count; at += kCopyBlockRecords) {
    const std::int64_t records = std::min(kCopyBlockRecords, count - at);
    const std::span<std::uint8_t> piece =
        std::span(block).first(static_cast<std::size_t>(records) * kTrackRecordSetBytes);
    old.Read(at, piece);
    if (position >= at && position < at + records) {
      std::copy(image.begin(), image.end(),
                piece.begin() + static_cast<std::ptrdiff_t>((position - at) * kTrackRecordSetBytes));
    }
    copy.Write(at, piece);
  }
  std::array<std::uint8_t, kTrackRecordSetBytes> tail{};
  const std::size_t tail_bytes = old.ReadAvailable(count, tail);
  if (position == count) {
    copy.Write(count, image);
  } else if (tail_bytes > 0) {
    copy.Write(count, std::span(tail).first(tail_bytes));
  }
  replacement.PutInPlace(old);
}

}  // namespace

void EncodeTrackRecordSet(const TrackRecordSet& set,
                          std::span<std::uint8_t, kTrackRecordSetBytes> image) {
  for (std::size_t k = 0; k < set.size(); ++k) {
    set[k].Encode(image.subspan(k * kEntryBytes).first<kEntryBytes>());
  }
}

TrackRecordSet DecodeTrackRecordSet(std::span<const std::uint8_t, kTrackRecordSetBytes> image) {
  TrackRecordSet set;
  for (std::size_t k = 0; k < set.size(); ++k) {
    set[k].Decode(image.subspan(k * kEntryBytes).first<kEntryBytes>());
  }
  return set;
}

double TrackRecords::RecordTime(std::int16_t track_number, std::int16_t distance) const {
  if (track_number > 0) {
    const TrackRecordSet set = Set(track_number);
    bool found = false;
    double time = 0;
    for (const TrackRecordEntry& entry : set) {
      if (IntegerValue(DistanceOf(entry)) == distance) {
        found = true;
        time = DecimalValue(RecordOf(entry));
      }
    }
    if (found) return time;
  }
  return distance * DefaultRecordPace;
}

TrackRecordSet TrackRecords::Read(std::int16_t track_number) const {
  assert(track_number >= 1);
  return Set(track_number);
}

TrackRecordSet TrackRecords::Set(std::int16_t track_number) const {
  const auto at = static_cast<std::size_t>(track_number - 1);
  if (reading_ == Reading::kEachTime || at >= read_.size()) return ReadRecord(files_, track_number);
  if (!read_[at]) read_[at] = ReadRecord(files_, track_number);
  return *read_[at];
}

TrackRecordRow EditorRow(const TrackRecordEntry& entry) {
  if (IntegerValue(DistanceOf(entry)) > 0) return {DistanceOf(entry), RecordOf(entry)};
  return {kNoDistance, kNoRecord};
}

void TrackRecords::Write(std::int16_t track_number,
                         const std::array<Text<4>, kTrackRecordEntries>& distances,
                         const std::array<Text<5>, kTrackRecordEntries>& records) const {
  assert(track_number >= 1);
  TrackRecordSet set;
  bool any = false;
  for (std::size_t k = 0; k < set.size(); ++k) {
    const int feet = IntegerValue(distances[k]);
    if (feet <= 0) continue;
    // Re-formatted from the value, so a distance loaded as " 800" goes back as " 800".
    set[k] = ComposeEntry(feet, records[k].view());
    any = true;
  }
  // Every record written keeps at least one filled entry.
  if (!any) set[0] = kNoDistanceEntry;

  std::array<std::uint8_t, kTrackRecordSetBytes> image{};
  EncodeTrackRecordSet(set, image);
  ReplaceRecord(files_, track_number, image);
  if (const auto at = static_cast<std::size_t>(track_number - 1); at < read_.size()) {
    read_[at].reset();
  }
}

}  // namespace tracks
