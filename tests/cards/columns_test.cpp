/*
 * Checks how a header row is matched to a list of known names and how values are then looked up
 * through the match. MatchColumns turns the header into a ColumnMap and puts its refusals in a
 * report; ValueOf then reads later rows by a name's index in kKnown, wherever the file has that
 * column.
 */
#include "cards/columns.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace cards {
namespace {

// Names of a made-up file: the readers hand in their own.
constexpr std::array<std::string_view, 3> kKnown = {"race", "first", "second"};

// The record only views `values`, which must outlive it.
CsvRecord Record(long line, const std::vector<std::string_view>& values) {
  return {line, std::span<const std::string_view>(values)};
}

std::string Written(const RefusalReport& report) {
  std::ostringstream out;
  report.Write(out);
  return out.str();
}

TEST(ColumnsTest, NamesInAnyOrderAndCaseSomeLeftOut) {
  const std::vector<std::string_view> header = {"SECOND", "Race"};
  RefusalReport report("results.csv");
  const ColumnMap columns = MatchColumns(Record(1, header), kKnown, report);
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(columns.width, 2u);
  const std::vector<std::string_view> row = {"4", "R7"};
  // Index 0 is race, which this header has second, so the row's second value comes back.
  EXPECT_EQ(ValueOf(Record(2, row), columns, 0), "R7");
  EXPECT_EQ(ValueOf(Record(2, row), columns, 1), "") << "left out";
  EXPECT_EQ(ValueOf(Record(2, row), columns, 2), "4");
  const std::vector<std::string_view> short_row = {"4"};
  EXPECT_EQ(ValueOf(Record(3, short_row), columns, 0), "") << "the row stops short";
}

TEST(ColumnsTest, UnknownTwiceAndNamelessColumnsAreRefused) {
  // RACE repeats race because case is ignored; the escape byte must come out as \x1B in the
  // report.
  const std::vector<std::string_view> header = {"race", "frist", "", "RACE", "sec\x1b[m"};
  RefusalReport report("results.csv");
  const ColumnMap columns = MatchColumns(Record(1, header), kKnown, report);
  EXPECT_EQ(Written(report),
            "results.csv:1: unknown column 'frist'\n"
            "results.csv:1: column 3 has no name\n"
            "results.csv:1: column 'RACE' is given twice\n"
            "results.csv:1: unknown column 'sec\\x1B[m'\n");
  EXPECT_EQ(columns.position[0], 0u) << "the first of the two stands";
}

}  // namespace
}  // namespace cards
