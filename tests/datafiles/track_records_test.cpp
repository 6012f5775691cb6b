// TKREC.DAT on real files: lookups, the editor's load and save, the distance list, and a short
// file.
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

#include "datafiles/track_codes.h"
#include "datafiles/track_records.h"
#include "fields/objects.h"
#include "platform/runtime_error.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/headless_session.h"
#include "support/temp_dir.h"

namespace {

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

const StoredRecord kNoDistances = {"0000   00.00", "", "", "", "", ""};

std::vector<std::uint8_t> RecordBytes(const StoredRecord& record) {
  std::vector<std::uint8_t> bytes;
  for (const StoredEntry& entry : record) {
    bytes.push_back(entry.length);
    for (std::size_t i = 0; i < 12; ++i) {
      bytes.push_back(i < entry.text.size() ? static_cast<std::uint8_t>(entry.text[i]) : 0);
    }
  }
  return bytes;
}

int ErrorOf(const std::function<void()>& action, std::string* file = nullptr) {
  try {
    action();
  } catch (const platform::RuntimeError& error) {
    if (file) *file = error.file_name();
    return error.number();
  }
  return 0;
}

class TrackRecordsTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  testing_support::HeadlessSession session{dir.path().string()};
  StatusLine status_line;

  void SetUp() override {
    StartToolkit();
    NormalScreen();
    InitImageStore();
  }
  void TearDown() override { FreeImageStore(); }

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

std::array<Text<4>, 6> Distances(std::array<const char*, 6> texts) {
  std::array<Text<4>, 6> out;
  for (std::size_t k = 0; k < 6; ++k) out[k] = texts[k];
  return out;
}
std::array<Text<5>, 6> Records(std::array<const char*, 6> texts) {
  std::array<Text<5>, 6> out;
  for (std::size_t k = 0; k < 6; ++k) out[k] = texts[k];
  return out;
}

// ---- LookupTrackRecord ----

TEST_F(TrackRecordsTest, LookupTakesTheLastEntryOfTheDistanceElseTheDefaultPace) {
  LayOut({
      {5, {" 800   36.27", "1650   30.10", "", " 800   35.90", "2000   00.00", "abcd   12.34"}},
      {6, {"", "", "", "", "", " 800   36.27"}},
      {7, {StoredEntry(200, " 550   31.05"), "", "", "", "", ""}},
  });
  struct Case {
    int track;
    int distance;
    double seconds;
  };
  const Case cases[] = {
      {5, 800, 35.90},                // the later of two entries
      {5, 1650, 30.10},
      {5, 2000, 0.0},                 // a stored 0.00 is returned as it stands
      {5, 1320, 1320 * 0.01832},      // not listed
      {6, 800, 36.27},                // a blank before a three-digit distance
      {7, 550, 31.05},                // a length byte above 12 reads as 12
      {20, 1650, 30.228},             // a track with no distances
      {64, 800, 800 * 0.01832},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("track " + std::to_string(c.track) + ", " + std::to_string(c.distance));
    EXPECT_DOUBLE_EQ(LookupTrackRecord(static_cast<std::int16_t>(c.track),
                                       static_cast<std::int16_t>(c.distance)),
                     c.seconds);
  }
}

TEST_F(TrackRecordsTest, AnUnknownTrackUsesTheDefaultPaceWithoutTheFile) {
  ASSERT_FALSE(std::filesystem::exists(FilePath()));
  EXPECT_DOUBLE_EQ(LookupTrackRecord(0, 1650), 30.228);
  EXPECT_DOUBLE_EQ(LookupTrackRecord(-1, 800), 800 * 0.01832);
  // A known track does read it.
  EXPECT_EQ(ErrorOf([] { LookupTrackRecord(1, 800); }), platform::kErrorFileNotFound);
}

TEST_F(TrackRecordsTest, AShortFileStopsWithAReadErrorOnTheLastTrack) {
  LayOut({{63, {" 800   36.27", "", "", "", "", ""}}}, 4991);
  EXPECT_DOUBLE_EQ(LookupTrackRecord(63, 800), 36.27);
  std::string file;
  EXPECT_EQ(ErrorOf([] { LookupTrackRecord(64, 800); }, &file), platform::kErrorDiskRead);
  EXPECT_EQ(file, "tkrec.dat");
  EXPECT_EQ(ErrorOf([] { ReadTrackRecordSet(64); }), platform::kErrorDiskRead);
  EXPECT_EQ(ErrorOf([this] { PickTrackDistance("LS", status_line); }), platform::kErrorDiskRead);
}

// ---- ReadTrackRecordSet and WriteTrackRecordSet ----

TEST_F(TrackRecordsTest, WritingComposesEachRowAndLeavesTheOtherTracksAlone) {
  LayOut({{37, {"2000   38.55", "", "", "", "", " 880   45.00"}}});
  const std::vector<std::uint8_t> before = FileBytes();
  WriteTrackRecordSet(LookupTrackNumber("PI"),
                      Distances({" 800", "    ", "1650", "0", "550", "-80"}),
                      Records({"36.27", "00.00", "30.10", "29.99", "31.05", "44.44"}));

  const std::vector<std::uint8_t> after = FileBytes();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i / 78 != 36) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(EntryInFile(37, 1), " 800   36.27");
  EXPECT_EQ(EntryInFile(37, 2), "");
  EXPECT_EQ(EntryInFile(37, 3), "1650   30.10");
  EXPECT_EQ(EntryInFile(37, 4), "");  // distance 0 drops the row
  EXPECT_EQ(EntryInFile(37, 5), " 550   31.05");
  EXPECT_EQ(EntryInFile(37, 6), "");
  // The same record under the other code.
  EXPECT_DOUBLE_EQ(LookupTrackRecord(LookupTrackNumber("PL"), 550), 31.05);
}

TEST_F(TrackRecordsTest, ADistanceIsWrittenRightAlignedInFourCharacters) {
  struct Case {
    const char* typed;
    const char* entry;  // "": dropped
  };
  const Case cases[] = {
      {" 800", " 800   33.33"}, {"800", " 800   33.33"}, {"0800", " 800   33.33"},
      {"3500", "3500   33.33"}, {"  80", "  80   33.33"}, {"    ", ""},
      {"0", ""},               {"-80", ""},           {"8 0", ""},
      {"12ab", ""},
  };
  LayOut({});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    // Only row 2 holds a distance: row 1 stays empty, the entries are not moved up.
    WriteTrackRecordSet(9, Distances({"    ", c.typed, "    ", "    ", "    ", "    "}),
                        Records({"00.00", "33.33", "00.00", "00.00", "00.00", "00.00"}));
    EXPECT_EQ(EntryInFile(9, 2), c.entry);
    EXPECT_EQ(EntryInFile(9, 1), std::string(c.entry).empty() ? "0000   00.00" : "");
  }
}

TEST_F(TrackRecordsTest, ARecordWithNoDistanceGetsTheOneZeroEntry) {
  LayOut({{12, {" 800   36.27", "1650   30.10", "", "", "", ""}}});
  WriteTrackRecordSet(12, Distances({"    ", "0", "0000", "    ", "    ", "    "}),
                      Records({"36.27", "30.10", "00.00", "00.00", "00.00", "00.00"}));
  EXPECT_EQ(EntryInFile(12, 1), "0000   00.00");
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(EntryInFile(12, k), "") << k;

  // Loaded into the editor it shows six blank rows.
  for (const TrackRecordEntry& entry : ReadTrackRecordSet(12)) {
    const TrackRecordRow row = EditorRow(entry);
    EXPECT_EQ(row.Distance, "    ");
    EXPECT_EQ(row.Record, "00.00");
  }
  // The distance list offers the one line.
  Keys({kEnter});
  EXPECT_EQ(PickTrackDistance("DQ", status_line), "0000");
}

TEST_F(TrackRecordsTest, ARecordLoadedIntoTheEditorAndSavedStaysTheSame) {
  LayOut({{39, {" 800   36.27", "", "0000   00.00", "1650   30.10", "  80   05.55", ""}}});
  std::array<Text<4>, 6> distances;
  std::array<Text<5>, 6> records;
  const TrackRecordSet set = ReadTrackRecordSet(LookupTrackNumber("RT"));
  for (std::size_t k = 0; k < 6; ++k) {
    const TrackRecordRow row = EditorRow(set[k]);
    distances[k] = row.Distance;
    records[k] = row.Record;
  }
  EXPECT_EQ(distances, Distances({" 800", "    ", "    ", "1650", "  80", "    "}));
  EXPECT_EQ(records, Records({"36.27", "00.00", "00.00", "30.10", "05.55", "00.00"}));

  WriteTrackRecordSet(LookupTrackNumber("RA"), distances, records);
  EXPECT_EQ(EntryInFile(39, 1), " 800   36.27");
  EXPECT_EQ(EntryInFile(39, 3), "");  // the zero entry was a blank row
  EXPECT_EQ(EntryInFile(39, 4), "1650   30.10");
  EXPECT_EQ(EntryInFile(39, 5), "  80   05.55");

  // Once saved, loading and saving again changes no byte.
  const std::vector<std::uint8_t> saved = FileBytes();
  const TrackRecordSet again = ReadTrackRecordSet(39);
  for (std::size_t k = 0; k < 6; ++k) {
    distances[k] = EditorRow(again[k]).Distance;
    records[k] = EditorRow(again[k]).Record;
  }
  WriteTrackRecordSet(39, distances, records);
  EXPECT_EQ(FileBytes(), saved);
}

// ---- PickTrackDistance ----

TEST_F(TrackRecordsTest, TheDistanceListOffersTheFilledEntriesAndReturnsTheChosenDistance) {
  LayOut({{37, {" 800   36.27", "", "1650   30.10", "2000   38.55", "", ""}}});
  struct Case {
    std::vector<int> keys;
    const char* distance;
  };
  const Case cases[] = {
      {{kEnter}, " 800"},
      {{-kDown, -kDown, -kDown, -kUp, kEnter}, "2000"},  // wraps at both ends
      {{'x', -kDown, kEnter}, "1650"},                  // a letter is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    PaintPattern();
    const std::vector<std::uint8_t> before = Screen();
    session.backend.record_frames = true;
    Keys(c.keys);
    const Text<4> chosen = PickTrackDistance("PI", status_line);
    EXPECT_EQ(chosen.size(), 4u);
    EXPECT_EQ(chosen, c.distance);
    EXPECT_EQ(session.backend.KeysLeft(), 0u);
    EXPECT_EQ(Screen(), before) << "the list puts the screen back";
  }

  // What the first wait showed: the framed list with the code on its top border, the filled
  // entries from row 12, column 42, and the arrow-key help on the bottom row.
  const auto& frame = session.backend.Frames().at(0);
  EXPECT_EQ(FrameRow(frame, 10, 40, 56),
            "\xDA\xC4\xC4\xC4\xC4\xC4"
            " PI "
            "\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(FrameRow(frame, 12, 42, 53), " 800   36.27");
  EXPECT_EQ(FrameRow(frame, 13, 42, 53), "1650   30.10");
  EXPECT_EQ(FrameRow(frame, 14, 42, 53), "2000   38.55");
  EXPECT_EQ(FrameRow(frame, 15, 41, 55), std::string(15, ' '));
  EXPECT_EQ(FrameRow(frame, 19, 40, 56), "\xC0" + std::string(15, '\xC4') + "\xD9");
  EXPECT_EQ(FrameRow(frame, 25, 2, 5), "Use ");
}

TEST_F(TrackRecordsTest, AnUnknownCodeIsReportedAndGivesFourBlanks) {
  // No file: an unknown code never reads it.
  for (const char* code : {"XX", "  ", "pi", "P"}) {
    SCOPED_TRACE(std::string("\"") + code + "\"");
    PaintPattern();
    const std::vector<std::uint8_t> before = Screen();
    Keys({' '});
    EXPECT_EQ(PickTrackDistance(code, status_line), "    ");
    EXPECT_EQ(session.backend.KeysLeft(), 0u) << "the alert waits for a key";
    const std::string shown(session.backend.LastFrame().begin(), session.backend.LastFrame().end());
    std::string text;
    for (std::size_t i = 0; i < shown.size(); i += 2) text.push_back(shown[i]);
    EXPECT_NE(text.find("INVALID track."), std::string::npos);
    EXPECT_NE(text.find("Try a real one."), std::string::npos);
    EXPECT_NE(text.find("ANY KEY to continue..."), std::string::npos);
    EXPECT_EQ(Screen(), before);
  }
}

TEST_F(TrackRecordsTest, ARecordWithNoFilledEntryBeepsAndGivesFourBlanks) {
  LayOut({{37, {"", "", "", "", "", ""}}});
  PaintPattern();
  const std::vector<std::uint8_t> before = Screen();
  // No key is scripted: a list waiting for one would throw.
  EXPECT_EQ(PickTrackDistance("PL", status_line), "    ");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Screen(), before);
}

}  // namespace
