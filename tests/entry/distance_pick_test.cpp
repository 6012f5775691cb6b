// The pick list of a track's distances, on F3 in a DIST box: what it offers, what it returns,
// and the alert and beep when there is nothing to choose.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "entry/distance_pick.h"
#include "fields/objects.h"
#include "support/track_records_fixture.h"
#include "tracks/track_codes.h"

namespace {

using namespace track_testing;

class DistancePickTest : public TrackRecordsTest {
 protected:
  StatusLine status_line;
};

// ---- PickTrackDistance ----

TEST_F(DistancePickTest, TheDistanceListOffersTheFilledEntriesAndReturnsTheChosenDistance) {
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

TEST_F(DistancePickTest, AnUnknownCodeIsReportedAndGivesFourBlanks) {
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

TEST_F(DistancePickTest, ARecordWithNoFilledEntryBeepsAndGivesFourBlanks) {
  LayOut({{37, {"", "", "", "", "", ""}}});
  PaintPattern();
  const std::vector<std::uint8_t> before = Screen();
  // No key is scripted: a list waiting for one would throw.
  EXPECT_EQ(PickTrackDistance("PL", status_line), "    ");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Screen(), before);
}

TEST_F(DistancePickTest, AShortFileStopsTheListWithAReadError) {
  LayOut({{63, {" 800   36.27", "", "", "", "", ""}}}, 4991);
  EXPECT_EQ(ErrorOf([this] { PickTrackDistance("LS", status_line); }), files::kErrorDiskRead);
}

TEST_F(DistancePickTest, ARecordWithNoDistanceOffersItsOneZeroEntry) {
  LayOut({{12, {" 800   36.27", "1650   30.10", "", "", "", ""}}});
  Tracks().Write(12, Distances({"    ", "0", "0000", "    ", "    ", "    "}),
                 Records({"36.27", "30.10", "00.00", "00.00", "00.00", "00.00"}));
  Keys({kEnter});
  EXPECT_EQ(PickTrackDistance("DQ", status_line), "0000");
}

}  // namespace
