/*
 * Checks how refusals of a card are gathered and printed. Add takes them in any order as row,
 * column, value and message; Write prints them by row through the same format that Line gives for
 * one, up to a limit, and then counts the rest. Row 0 stands for the file as a whole. Since
 * printing comes after gathering, a refusal added late can still push a later row out of the lines
 * shown.
 */
#include "cards/refusal_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace cards {
namespace {

std::string Written(const RefusalReport& report) {
  std::ostringstream out;
  report.Write(out);
  return out.str();
}

TEST(RefusalReportTest, EachLineNamesFileRowColumnAndValue) {
  EXPECT_EQ(RefusalReport::Line("card.csv", {7, "date", "02/30/26", "INVALID date."}),
            "card.csv:7: column date: '02/30/26': INVALID date.");
  // An empty value is still shown, as '', when a column is named; with no column, as in the next
  // case, both parts are left out.
  EXPECT_EQ(RefusalReport::Line("card.csv", {3, "name", "", "a message"}),
            "card.csv:3: column name: '': a message");
  EXPECT_EQ(RefusalReport::Line("card.csv", {12, "", "", "a race of 10 dogs"}),
            "card.csv:12: a race of 10 dogs");
  // The file as a whole: the program's own error.
  EXPECT_EQ(RefusalReport::Line("-", {0, "", "", "not a text file"}),
            "handicapper: -: not a text file");
}

TEST(RefusalReportTest, AValueIsShownAsWrittenButNeverAsTerminalControls) {
  // An escape sequence in a card must not reach the terminal that shows the report.
  EXPECT_EQ(RefusalReport::Line("c", {2, "name", "\x1b[2J\x07" "A\tB", "m"}),
            "c:2: column name: '\\x1B[2J\\x07A\\x09B': m");
  // The well-formed é passes through, but U+009B, a control character in two bytes, and \xFF,
  // which is not UTF-8, are written out byte by byte.
  EXPECT_EQ(RefusalReport::Line("c", {2, "name", "Caf\xC3\xA9 \xC2\x9B \xFF", "m"}),
            "c:2: column name: 'Caf\xC3\xA9 \\xC2\\x9B \\xFF': m");
  EXPECT_EQ(RefusalReport::Line("c", {2, "na\nme", "x", "m"}), "c:2: column na\\x0Ame: 'x': m");
}

TEST(RefusalReportTest, TheFirstTwentyInFileOrderThenTheCountOfTheRest) {
  RefusalReport report("card.csv");
  // Found out of order: a race's check comes after the values of its later rows.
  for (long row = 30; row >= 2; --row) report.Add({row, "", "", "row " + std::to_string(row)});
  // Row 2 comes twice and keeps its order of adding. With it, 30 refusals are held: the 20 shown
  // are row 2 twice and rows 3 to 20, leaving rows 21 to 30 as the 10 more.
  report.Add({2, "", "", "row 2 again"});
  EXPECT_EQ(report.count(), 30u);
  std::string expected;
  expected += "card.csv:2: row 2\ncard.csv:2: row 2 again\n";
  for (long row = 3; row <= 20; ++row) {
    expected += "card.csv:" + std::to_string(row) + ": row " + std::to_string(row) + "\n";
  }
  expected += "card.csv: 10 more refusals\n";
  EXPECT_EQ(Written(report), expected);
}

TEST(RefusalReportTest, OneMoreAndNone) {
  // With a limit of 1, row 4 takes the place of row 5 although it was added later.
  RefusalReport report("f", 1);
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(Written(report), "");
  report.Add({5, "", "", "b"});
  report.Add({4, "", "", "a"});
  EXPECT_EQ(Written(report), "f:4: a\nf: 1 more refusal\n");
}

TEST(RefusalReportTest, ManyRefusalsKeepOnlyWhatIsShown) {
  RefusalReport report("big.csv");
  // Keeping all 200,000 values of 60 KiB would take about 12 GB.
  const std::string value(60 * 1024, 'x');
  for (long row = 2; row < 200'002; ++row) report.Add({row, "comment", value, "too long"});
  EXPECT_EQ(report.count(), 200'000u);
  const std::string written = Written(report);
  EXPECT_EQ(written.substr(written.rfind("big.csv:")), "big.csv: 199980 more refusals\n");
}

}  // namespace
}  // namespace cards
