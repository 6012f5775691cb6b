// TKREC.DAT from arbitrary bytes. A record image decodes, encodes and decodes to the same six
// entries, and comes back byte for byte but for the length bytes above 12, which are cut. Then
// the bytes are the whole file and one track is read and looked up: a record that the file
// holds in full is the file's bytes decoded, and one it does not ends in run-time error 100.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "files/runtime_error.h"
#include "tracks/track_records.h"

namespace {

using Image = std::array<std::uint8_t, tracks::kTrackRecordSetBytes>;

void CheckImage(const Image& image) {
  const tracks::TrackRecordSet set = tracks::DecodeTrackRecordSet(image);
  Image written{};
  tracks::EncodeTrackRecordSet(set, written);
  FUZZ_CHECK(tracks::DecodeTrackRecordSet(written) == set);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const bool length_byte = i % tracks::TrackRecordEntry::kBytes == 0;
    const std::uint8_t expected =
        length_byte ? std::min<std::uint8_t>(image[i], tracks::TrackRecordEntry::kCapacity)
                    : image[i];
    FUZZ_CHECK(written[i] == expected);
  }
}

// Whether track `track` (from 1) lies wholly inside a file of `size` bytes.
bool Holds(std::size_t size, std::int16_t track) {
  return static_cast<std::int64_t>(size) >=
         static_cast<std::int64_t>(track) * static_cast<std::int64_t>(tracks::kTrackRecordSetBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::ScratchDirectory directory;
  static fuzzing::HeadlessMachine machine(directory.str());

  FuzzedDataProvider input(data, size);
  // Mostly the tracks near the file's end, where a record is cut short; sometimes any number.
  const std::int16_t track = input.ConsumeBool()
                                 ? input.ConsumeIntegral<std::int16_t>()
                                 : input.ConsumeIntegralInRange<std::int16_t>(-1, 70);
  const std::int16_t distance = input.ConsumeIntegral<std::int16_t>();
  const std::vector<std::uint8_t> file = input.ConsumeRemainingBytes<std::uint8_t>();

  Image image{};
  std::copy_n(file.begin(), std::min(file.size(), image.size()), image.begin());
  CheckImage(image);

  directory.Write("TKREC.DAT", file);

  if (track <= 0) {
    // An unknown track does not read the file.
    FUZZ_CHECK(tracks::TrackRecords(machine.files).RecordTime(track, distance) ==
               distance * tracks::DefaultRecordPace);
    return 0;
  }

  try {
    const tracks::TrackRecordSet set = tracks::TrackRecords(machine.files).Read(track);
    FUZZ_CHECK(Holds(file.size(), track));
    Image stored{};
    const auto at = static_cast<std::size_t>(track - 1) * tracks::kTrackRecordSetBytes;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), stored.size(), stored.begin());
    FUZZ_CHECK(set == tracks::DecodeTrackRecordSet(stored));
    for (const tracks::TrackRecordEntry& entry : set) tracks::EditorRow(entry);
  } catch (const files::RuntimeError& error) {
    FUZZ_CHECK(!Holds(file.size(), track));
    FUZZ_CHECK(error.number() == files::kErrorDiskRead);
  }

  try {
    // A record time is shown and divided by: never inf or nan.
    FUZZ_CHECK(std::isfinite(tracks::TrackRecords(machine.files).RecordTime(track, distance)));
    FUZZ_CHECK(Holds(file.size(), track));
  } catch (const files::RuntimeError& error) {
    FUZZ_CHECK(!Holds(file.size(), track));
    FUZZ_CHECK(error.number() == files::kErrorDiskRead);
  }
  return 0;
}
