// TKREC.DAT laid out byte by byte in a temporary data directory for the track record tests:
// stored records, the file's bytes, and a headless screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "files/runtime_error.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"
#include "support/temp_dir.h"
#include "tracks/track_records.h"
#include "support/run_time_error.h"

namespace track_testing {


constexpr int kUp = 72;
constexpr int kDown = 80;
constexpr int kEnter = 13;

// One entry as stored: a length byte and twelve characters, zeros after the text. An entry
// given as {length, text} stores that length byte whatever the text's size.
struct StoredEntry {
  StoredEntry(const char* text)
      : length(static_cast<std::uint8_t>(std::string(text).size())), text(text) {}
  StoredEntry(std::uint8_t length, std::string text) : length(length), text(std::move(text)) {}
  std::uint8_t length;
  std::string text;
};
using StoredRecord = std::array<StoredEntry, 6>;

inline const StoredRecord kNoDistances = {"0000   00.00", "", "", "", "", ""};

inline std::vector<std::uint8_t> RecordBytes(const StoredRecord& record) {
  std::vector<std::uint8_t> bytes;
  for (const StoredEntry& entry : record) {
    bytes.push_back(entry.length);
    for (std::size_t i = 0; i < 12; ++i) {
      bytes.push_back(i < entry.text.size() ? static_cast<std::uint8_t>(entry.text[i]) : 0);
    }
  }
  return bytes;
}

using testing_support::ErrorOf;

class TrackRecordsTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  testing_support::HeadlessSession session{dir.path().string()};
  testing_support::StartedToolkit toolkit;

  std::filesystem::path FilePath() const { return dir.path() / "tkrec.dat"; }

  // 64 tracks with no known distance, but for the ones given; `size` cuts the file short.
  void LayOut(const std::map<int, StoredRecord>& tracks, std::size_t size = 64 * 78) {
    std::vector<std::uint8_t> bytes;
    for (int track = 1; track <= 64; ++track) {
      const auto given = tracks.find(track);
      const std::vector<std::uint8_t> record =
          RecordBytes(given == tracks.end() ? kNoDistances : given->second);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.resize(size);
    std::ofstream(FilePath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::uint8_t> FileBytes() const {
    std::ifstream in(FilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The 78 bytes of a track's record in the file.
  std::vector<std::uint8_t> RecordInFile(int track) const {
    const std::vector<std::uint8_t> bytes = FileBytes();
    const auto start = bytes.begin() + (track - 1) * 78;
    return {start, start + 78};
  }
  // The length and the characters of entry k (1..6) in the file, without what lies after.
  std::string EntryInFile(int track, int k) const {
    const std::vector<std::uint8_t> record = RecordInFile(track);
    const std::size_t at = static_cast<std::size_t>(k - 1) * 13;
    return std::string(record.begin() + static_cast<long>(at) + 1,
                       record.begin() + static_cast<long>(at) + 1 + record[at]);
  }

  void Keys(const std::vector<int>& codes) { session.Keys(codes); }
  int Beeps() const { return session.Beeps(); }
  std::vector<std::uint8_t> Screen() const { return session.Screen(); }
  void PaintPattern() { session.PaintPattern(); }
  // A row of a recorded frame, columns `from` to `to`.
  static std::string FrameRow(const platform::HeadlessBackend::Shown& frame, int row, int from,
                              int to) {
    std::string text;
    for (int column = from; column <= to; ++column) {
      const auto cell = static_cast<std::size_t>((row - 1) * 80 + column - 1);
      text.push_back(static_cast<char>(frame.cells[cell * 2]));
    }
    return text;
  }
};

inline std::array<Text<4>, 6> Distances(std::array<const char*, 6> texts) {
  std::array<Text<4>, 6> out;
  for (std::size_t k = 0; k < 6; ++k) out[k] = texts[k];
  return out;
}
inline std::array<Text<5>, 6> Records(std::array<const char*, 6> texts) {
  std::array<Text<5>, 6> out;
  for (std::size_t k = 0; k < 6; ++k) out[k] = texts[k];
  return out;
}

inline tracks::TrackRecords Tracks() { return tracks::TrackRecords(platform::Current().files); }

}  // namespace track_testing
