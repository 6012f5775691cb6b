// TKREC.DAT on real files: lookups, the editor's load and save, and a short file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "support/track_records_fixture.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

using namespace track_testing;

// ---- RecordTime ----

TEST_F(TrackRecordsTest, LookupTakesTheLastEntryOfTheDistanceElseTheDefaultPace) {
  // Track 5 lists 800 in rows 1 and 4 with different times, and its last row has no number for a
  // distance. Track 7 stores a length byte of 200 over a 12-character text.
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
  // The default pace is 0.01832 seconds per unit of distance: 1650 * 0.01832 = 30.228, the figure
  // expected for track 20.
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
    EXPECT_DOUBLE_EQ(Tracks().RecordTime(static_cast<std::int16_t>(c.track),
                                       static_cast<std::int16_t>(c.distance)),
                     c.seconds);
  }
}

// Read once, a track's record answers from memory: another program's change is not seen, and
// this one's own write is.
TEST_F(TrackRecordsTest, ReadOnceAnswersFromTheFirstReadAndForgetsATrackItWrites) {
  // Tracks 5 and 6 start with known times; each is then changed in the file behind the reader's
  // back.
  LayOut({{5, {"1650   30.10", "", "", "", "", ""}}, {6, {" 800   36.27", "", "", "", "", ""}}});
  const tracks::TrackRecords once(platform::Current().files, tracks::TrackRecords::Reading::kOnce);
  // These two lookups must come before the second LayOut: they are what puts both records in
  // memory.
  EXPECT_DOUBLE_EQ(once.RecordTime(5, 1650), 30.10);
  EXPECT_DOUBLE_EQ(once.RecordTime(6, 800), 36.27);
  // Plays the other program: it rewrites the whole file without going through `once`.
  LayOut({{5, {"1650   29.00", "", "", "", "", ""}}, {6, {" 800   35.00", "", "", "", "", ""}}});
  EXPECT_DOUBLE_EQ(once.RecordTime(5, 1650), 30.10);
  EXPECT_DOUBLE_EQ(Tracks().RecordTime(5, 1650), 29.00) << "read each time";
  // Replaces the remembered 36.27 of track 6. The lookup after it must give 34.50, neither the old
  // time nor the 35.00 that LayOut put in the file.
  once.Write(6, {Text<4>(" 800"), {}, {}, {}, {}, {}}, {Text<5>("34.50"), {}, {}, {}, {}, {}});
  EXPECT_DOUBLE_EQ(once.RecordTime(6, 800), 34.50);
}

TEST_F(TrackRecordsTest, AnUnknownTrackUsesTheDefaultPaceWithoutTheFile) {
  // With no file there, a lookup that tried to read would stop with an error, so the results below
  // show that 0 and -1 do not touch it.
  ASSERT_FALSE(std::filesystem::exists(FilePath()));
  EXPECT_DOUBLE_EQ(Tracks().RecordTime(0, 1650), 30.228);
  EXPECT_DOUBLE_EQ(Tracks().RecordTime(-1, 800), 800 * 0.01832);
  // A known track does read it.
  EXPECT_EQ(ErrorOf([] { Tracks().RecordTime(1, 800); }), files::kErrorFileNotFound);
}

TEST_F(TrackRecordsTest, AShortFileStopsWithAReadErrorOnTheLastTrack) {
  // A full file is 64 * 78 = 4992 bytes, so 4991 lacks only the last one. Track 63 ends at byte
  // 4914 and is whole; track 64 has 77 of its 78 bytes.
  LayOut({{63, {" 800   36.27", "", "", "", "", ""}}}, 4991);
  EXPECT_DOUBLE_EQ(Tracks().RecordTime(63, 800), 36.27);
  std::string file;
  // The missing byte belongs to an empty sixth entry, yet the lookup stops: the record is needed
  // in full. It must not fall back to the default pace.
  EXPECT_EQ(ErrorOf([] { Tracks().RecordTime(64, 800); }, &file), files::kErrorDiskRead);
  EXPECT_EQ(file, "tkrec.dat");
  EXPECT_EQ(ErrorOf([] { Tracks().Read(64); }), files::kErrorDiskRead);
}

// ---- Read and Write ----

TEST_F(TrackRecordsTest, WritingComposesEachRowAndLeavesTheOtherTracksAlone) {
  // The old entries in rows 1 and 6 must both be gone afterwards: one is replaced, the other
  // dropped.
  LayOut({{37, {"2000   38.55", "", "", "", "", " 880   45.00"}}});
  const std::vector<std::uint8_t> before = FileBytes();
  // PI is track 37. Rows 2, 4 and 6 carry a blank, a zero and a negative distance, so only rows 1,
  // 3 and 5 are kept.
  Tracks().Write(tracks::LookupTrackNumber("PI"),
                 Distances({" 800", "    ", "1650", "0", "550", "-80"}),
                 Records({"36.27", "00.00", "30.10", "29.99", "31.05", "44.44"}));

  const std::vector<std::uint8_t> after = FileBytes();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Track 37 is the record at index 36, bytes 2808 to 2885; bytes outside it must be as they
    // were.
    if (i / 78 != 36) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  // Four characters of distance, three blanks and five of time fill the twelve characters of an
  // entry.
  EXPECT_EQ(EntryInFile(37, 1), " 800   36.27");
  EXPECT_EQ(EntryInFile(37, 2), "");
  EXPECT_EQ(EntryInFile(37, 3), "1650   30.10");
  EXPECT_EQ(EntryInFile(37, 4), "");  // distance 0 drops the row
  // Typed as "550" without the leading blank; the entry is padded to four characters.
  EXPECT_EQ(EntryInFile(37, 5), " 550   31.05");
  EXPECT_EQ(EntryInFile(37, 6), "");
  // The same record under the other code.
  EXPECT_DOUBLE_EQ(Tracks().RecordTime(tracks::LookupTrackNumber("PL"), 550), 31.05);
}

TEST_F(TrackRecordsTest, ADistanceIsWrittenRightAlignedInFourCharacters) {
  struct Case {
    const char* typed;
    const char* entry;  // "": dropped
  };
  // The distance is written as a number, so "0800" loses its zero. Zero, negative values and texts
  // that are not a plain number drop the row together with its time.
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
    Tracks().Write(9, Distances({"    ", c.typed, "    ", "    ", "    ", "    "}),
                        Records({"00.00", "33.33", "00.00", "00.00", "00.00", "00.00"}));
    EXPECT_EQ(EntryInFile(9, 2), c.entry);
    // If row 2 is dropped too, no distance is left in the record and row 1 gets the zero entry;
    // otherwise row 1 is simply empty.
    EXPECT_EQ(EntryInFile(9, 1), std::string(c.entry).empty() ? "0000   00.00" : "");
  }
}

TEST_F(TrackRecordsTest, ARecordWithNoDistanceGetsTheOneZeroEntry) {
  LayOut({{12, {" 800   36.27", "1650   30.10", "", "", "", ""}}});
  // A blank, "0" and "0000" all count as no distance, so the times 36.27 and 30.10 beside them are
  // not kept either.
  Tracks().Write(12, Distances({"    ", "0", "0000", "    ", "    ", "    "}),
                      Records({"36.27", "30.10", "00.00", "00.00", "00.00", "00.00"}));
  EXPECT_EQ(EntryInFile(12, 1), "0000   00.00");
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(EntryInFile(12, k), "") << k;

  // Loaded into the editor it shows six blank rows.
  for (const tracks::TrackRecordEntry& entry : Tracks().Read(12)) {
    // The zero entry in row 1 and the empty entries in rows 2 to 6 must look the same in the
    // editor.
    const tracks::TrackRecordRow row = tracks::EditorRow(entry);
    EXPECT_EQ(row.Distance, "    ");
    EXPECT_EQ(row.Record, "00.00");
  }
}

TEST_F(TrackRecordsTest, ARecordLoadedIntoTheEditorAndSavedStaysTheSame) {
  // Row 3 holds a zero entry between real ones, which the editor shows as blank and the save turns
  // into an empty entry.
  LayOut({{39, {" 800   36.27", "", "0000   00.00", "1650   30.10", "  80   05.55", ""}}});
  std::array<Text<4>, 6> distances;
  std::array<Text<5>, 6> records;
  // Loaded as RT and saved below as RA: both codes give track 39, so it is one record.
  const tracks::TrackRecordSet set = Tracks().Read(tracks::LookupTrackNumber("RT"));
  for (std::size_t k = 0; k < 6; ++k) {
    const tracks::TrackRecordRow row = tracks::EditorRow(set[k]);
    distances[k] = row.Distance;
    records[k] = row.Record;
  }
  EXPECT_EQ(distances, Distances({" 800", "    ", "    ", "1650", "  80", "    "}));
  EXPECT_EQ(records, Records({"36.27", "00.00", "00.00", "30.10", "05.55", "00.00"}));

  Tracks().Write(tracks::LookupTrackNumber("RA"), distances, records);
  EXPECT_EQ(EntryInFile(39, 1), " 800   36.27");
  EXPECT_EQ(EntryInFile(39, 3), "");  // the zero entry was a blank row
  EXPECT_EQ(EntryInFile(39, 4), "1650   30.10");
  EXPECT_EQ(EntryInFile(39, 5), "  80   05.55");

  // Once saved, loading and saving again changes no byte.
  const std::vector<std::uint8_t> saved = FileBytes();
  // The second round starts from the saved bytes, not from the laid-out ones, since the first save
  // may change them, as it does for the zero entry in row 3.
  const tracks::TrackRecordSet again = Tracks().Read(39);
  for (std::size_t k = 0; k < 6; ++k) {
    distances[k] = tracks::EditorRow(again[k]).Distance;
    records[k] = tracks::EditorRow(again[k]).Record;
  }
  Tracks().Write(39, distances, records);
  // Compares the whole file, so the bytes after each text and the other 63 tracks are covered too.
  EXPECT_EQ(FileBytes(), saved);
}

}  // namespace
