// The painted backgrounds that mkdata writes: the menu bar and the past-performance headings.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data_layout/data_layout.h"
#include "support/frames.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CellAttr;
using testing_support::CellsText;
using testing_support::ScreenCells;

// Reads a whole image file into screen cells. The 4000 bytes are 80 x 25 cells of two bytes each.
// The size check does not stop the test, so a file of the wrong size must still be copied within
// bounds: a short one leaves the remaining cells zero, a long one is cut.
ScreenCells ReadImage(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 4000u) << path;
  ScreenCells cells{};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4000), cells.begin());
  return cells;
}

// A text-mode attribute keeps the foreground in the low four bits and the background above them,
// so this is 7 + 16 = 23.
constexpr int kLightGreyOnBlue = 7 + 16 * 1;
constexpr int kRed = 4, kGreen = 2;

TEST(ScreenImages, TheMenuBarShowsTheFiveCaptionsAtTheirColumnsInLightGreyOnBlue) {
  testing_support::TempDir dir;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
  const ScreenCells menu = ReadImage(dir.path() / "MENUSCRN.DAT");
  const struct {
    const char* caption;
    int column;
  } items[] = {{" Enter Data ", 1}, {" Predict ", 14}, {" Save Data ", 24}, {" Clear Data ", 36},
               {" Exit ", 49}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.caption);
    const int width = static_cast<int>(std::string(item.caption).size());
    // The end column is inclusive: " Predict " is 9 wide from column 14, so it ends at 22.
    EXPECT_EQ(CellsText(menu, 2, item.column, item.column + width - 1), item.caption);
    // CellAttr takes the column before the row, while CellsText takes the row first.
    for (int c = item.column; c < item.column + width; ++c) EXPECT_EQ(CellAttr(menu, c, 2), kLightGreyOnBlue);
  }
}

TEST(ScreenImages, ThePastPerformanceHeadingsStandOnRowTenRedWhenRated) {
  testing_support::TempDir dir;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
  const ScreenCells pp = ReadImage(dir.path() / "PPSCREEN.DAT");
  const struct {
    const char* heading;
    int column;
    bool critical;
  } columns[] = {
      {"  DATE  ", 1, true}, {"T", 10, false},  {"TK", 12, true},   {"DIST", 15, true},
      {"WTIME", 20, false},  {" WGT", 26, false}, {"P", 31, true},  {"O", 33, true},
      {"8", 35, true},       {"ab", 37, false}, {"S", 40, true},    {"ab", 42, false},
      {"F", 45, true},       {"LA/B", 47, false}, {" ART ", 52, true}, {" ODDS", 58, false},
      {"GD", 64, true},      {"    COMM    ", 67, false}, {"P", 80, false},
  };
  for (const auto& column : columns) {
    SCOPED_TRACE(column.heading);
    const int width = static_cast<int>(std::string(column.heading).size());
    EXPECT_EQ(CellsText(pp, 10, column.column, column.column + width - 1), column.heading);
    for (int c = column.column; c < column.column + width; ++c) {
      // The mask drops the background and compares the foreground alone.
      EXPECT_EQ(CellAttr(pp, c, 10) & 0x0F, column.critical ? kRed : kGreen);
    }
  }
}

// The existing file has a lower-case name, so it must count as the track records despite the case.
// Its four bytes have to survive with no upper-case twin beside it, while the absent database
// files are still created, empty.
TEST(ScreenImages, LayingOutNeverOverwritesAFile) {
  testing_support::TempDir dir;
  { std::ofstream(dir.path() / "tkrec.dat") << "mine"; }
  ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "tkrec.dat"), 4u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TKREC.DAT"));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "DOGINFO.DAT"), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "DOGINDEX.DAT"), 0u);
}

TEST(ScreenImages, TheDefaultTrackRecordsHoldOneEmptyEntryPerTrack) {
  testing_support::TempDir dir;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
  std::ifstream in(dir.path() / "TKREC.DAT", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fatal, because substr below throws when its start lies past the end of a short file.
  ASSERT_EQ(bytes.size(), 64u * 78u);
  std::string record(78, '\0');
  // A length byte, then that many characters; the other 65 of the 78 bytes stay zero.
  record[0] = 12;
  record.replace(1, 12, "0000   00.00");
  for (int track = 0; track < 64; ++track) EXPECT_EQ(bytes.substr(track * 78u, 78), record) << track;
}

}  // namespace
