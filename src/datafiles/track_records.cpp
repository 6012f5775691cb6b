#include "datafiles/track_records.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/track_codes.h"
#include "fields/number_text.h"
#include "fields/objects.h"
#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "screen/boxes.h"
#include "screen/toolkit.h"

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

// The list of a track's distances.
constexpr std::int16_t kListX = 40;
constexpr std::int16_t kListY = 10;
constexpr std::int16_t kListWidth = 17;
constexpr std::int16_t kListHeight = 10;
constexpr std::uint8_t kStatusChoose = 4;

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
platform::RecordFile TrackRecordFile() {
  return platform::RecordFile(platform::Current().files, std::string(kTrackRecordFileName),
                              kTrackRecordSetBytes);
}

TrackRecordSet ReadRecord(std::int16_t track_number) {
  platform::RecordFile file = TrackRecordFile();
  file.Open(platform::RecordFile::Access::kRead);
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
void ReplaceRecord(std::int16_t track_number,
                   std::span<const std::uint8_t, kTrackRecordSetBytes> image) {
  platform::RecordFile old = TrackRecordFile();
  old.Open(platform::RecordFile::Access::kRead);
  const std::int64_t count = old.Count();
  const std::int64_t position = track_number - 1;
  if (position > count) throw platform::RuntimeError(platform::kErrorDiskRead, old.name());

  platform::FileReplacement replacement(platform::Current().files,
                                        std::string(kTrackRecordTempName),
                                        std::string(kTrackRecordFileName), kTrackRecordSetBytes);
  platform::RecordFile& copy = replacement.file();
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

double LookupTrackRecord(std::int16_t track_number, std::int16_t distance) {
  if (track_number > 0) {
    const TrackRecordSet set = ReadRecord(track_number);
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

TrackRecordSet ReadTrackRecordSet(std::int16_t track_number) {
  assert(track_number >= 1);
  return ReadRecord(track_number);
}

TrackRecordRow EditorRow(const TrackRecordEntry& entry) {
  if (IntegerValue(DistanceOf(entry)) > 0) return {DistanceOf(entry), RecordOf(entry)};
  return {kNoDistance, kNoRecord};
}

void WriteTrackRecordSet(std::int16_t track_number,
                         const std::array<Text<4>, kTrackRecordEntries>& distances,
                         const std::array<Text<5>, kTrackRecordEntries>& records) {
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
  ReplaceRecord(track_number, image);
}

Text<4> PickTrackDistance(std::string_view code, StatusLine& status_line) {
  code = code.substr(0, 2);
  const std::int16_t track_number = LookupTrackNumber(code);
  if (track_number == 0) {
    AlertBox("INVALID track.", "Try a real one.", "ANY KEY to continue...");
    return kNoDistance;
  }

  const TrackRecordSet set = ReadRecord(track_number);
  std::array<Text<kItemTextLength>, kPickListItems> items;
  std::int16_t count = 0;
  for (const TrackRecordEntry& entry : set) {
    if (!entry.empty()) items[static_cast<std::size_t>(count++)] = entry;
  }
  // A list with nothing to choose cannot be run. WriteTrackRecordSet never leaves a record
  // without an entry, but a file made elsewhere may hold one.
  if (count == 0) {
    Beep();
    return kNoDistance;
  }

  // A known code has both its characters.
  const char caption[] = {' ', code[0], code[1], ' '};
  const std::unique_ptr<PickList> list(new PickList(kListX, kListY, kListWidth, kListHeight,
                                                    count, items,
                                                    std::string_view(caption, sizeof caption)));
  list->Draw();
  status_line.Show(kStatusChoose);
  const std::int16_t chosen = list->Run();
  const Text<4> distance = items[static_cast<std::size_t>(chosen - 1)].view().substr(0, 4);
  list->Erase();
  return distance;
}
