/*
 * Checks the push-style CSV parser by feeding it text and comparing the records its sink receives,
 * and the problem reported at the end, with expected ones. Most cases go through one helper that
 * cuts the input into pieces, feeds them in order until the parser declines more, then asks it to
 * finish. Tables of good and bad inputs are run at several piece sizes, so state carried from one
 * feed to the next is tested along with the grammar. The remaining tests drive the parser
 * directly, to stop it from the sink or stream a large card, or read through the file function.
 */
#include "cards/csv_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "csv_rows.h"
#include "support/temp_dir.h"

namespace cards {
namespace {

using Row = CsvRow;
using Parsed = CsvReading;

// The sink keeps a reference to `rows` and appends to it, so the vector must outlive the parser
// and be cleared before it is used for another reading.
CsvSink Collect(std::vector<Row>& rows) { return CollectRows(rows); }

// Fed in pieces of `step` bytes (0: all at once), so a split anywhere must not matter.
Parsed Parse(std::string_view input, std::size_t step = 0, CsvLimits limits = {}) {
  Parsed parsed;
  CsvParser parser(Collect(parsed.rows), limits);
  // One more than the size makes the loop run once with the whole input. Empty input feeds nothing
  // at all, so its result comes from Finish alone.
  if (step == 0) step = input.size() + 1;
  for (std::size_t at = 0; at < input.size(); at += step) {
    if (!parser.Feed(input.substr(at, step))) break;
  }
  parsed.problem = parser.Finish();
  return parsed;
}

struct GoodCase {
  const char* what;
  std::string input;
  std::vector<Row> rows;
};

TEST(CsvReaderTest, RecordsWithTheLineTheyStartOn) {
  const GoodCase cases[] = {
      {"LF", "race,post\nR1,1\nR1,2\n", {{1, {"race", "post"}}, {2, {"R1", "1"}}, {3, {"R1", "2"}}}},
      {"CRLF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"no line break at the end", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"byte-order mark skipped", "\xEF\xBB\xBF" "a,b\n", {{1, {"a", "b"}}}},
      {"a mark later is data", "a\n\xEF\xBB\xBF\n", {{1, {"a"}}, {2, {"\xEF\xBB\xBF"}}}},
      {"quoted comma, quote and line breaks",
       "name,comment\n\"A, B\",\"say \"\"hi\"\"\"\n\"two\nlines\",\"x\r\ny\"\nlast,1\n",
       {{1, {"name", "comment"}},
        {2, {"A, B", "say \"hi\""}},
        {3, {"two\nlines", "x\r\ny"}},
        {6, {"last", "1"}}}},
      {"empty lines are no records but count", "a\n\n\r\nb\n", {{1, {"a"}}, {4, {"b"}}}},
      {"empty values", ",,\n\"\",x\n", {{1, {"", "", ""}}, {2, {"", "x"}}}},
      {"blanks are kept", " a , b \n", {{1, {" a ", " b "}}}},
      {"tabs and other controls pass", "a\tb,\x01\n", {{1, {"a\tb", "\x01"}}}},
      {"bytes that are not UTF-8 pass", "\xFF\xFE,x\n", {{1, {"\xFF\xFE", "x"}}}},
      {"a lone CR ends a record, not a line", "a\rb\nc\n", {{1, {"a"}}, {1, {"b"}}, {2, {"c"}}}},
      {"nothing at all", "", {}},
      {"only the mark", "\xEF\xBB\xBF", {}},
      {"a short start that is not the mark", "\xEF\xBB", {{1, {"\xEF\xBB"}}}},
  };
  for (const GoodCase& c : cases) {
    // One byte at a time splits each pair of bytes that must be read together, such as CRLF or a
    // doubled quote. The wider steps move the cuts: 2 splits the three-byte mark after its second
    // byte, while 3 leaves it whole.
    for (const std::size_t step : {0, 1, 2, 3, 7}) {
      SCOPED_TRACE(std::string(c.what) + ", fed " + std::to_string(step) + " bytes at a time");
      const Parsed parsed = Parse(c.input, step);
      EXPECT_EQ(parsed.problem, std::nullopt);
      EXPECT_EQ(parsed.rows, c.rows);
    }
  }
}

struct BadCase {
  const char* what;
  std::string input;
  CsvProblem problem;
  std::size_t rows_before;  // records delivered before the problem
};

TEST(CsvReaderTest, HostileInputStopsWithAProblemAtItsRow) {
  // 65,537 bytes, one past the default limit on a value.
  const std::string too_long(64 * 1024 + 1, 'x');
  const BadCase cases[] = {
      {"an unclosed quote", "a,b\nc,\"open\nmore\n", {2, "a quoted value is not closed"}, 1},
      {"an unclosed quote at the very end", "\"", {1, "a quoted value is not closed"}, 0},
      {"a quote inside an unquoted value", "a\nab\"c,d\n",
       {2, "a misplaced quote: quote a value whole and double the quotes in it"}, 1},
      {"text after a closing quote", "\"ab\"c\n",
       {1, "a misplaced quote: quote a value whole and double the quotes in it"}, 0},
      {"a quoted value over several lines, then a stray quote", "x\n\"a\nb\"c\n",
       {2, "a misplaced quote: quote a value whole and double the quotes in it"}, 1},
      {"a NUL byte", std::string("a,b\nc\0d\n", 8), {2, "not a text file (it holds a NUL byte)"}, 1},
      {"a value over the limit", "a\n" + too_long + "\n",
       {2, "a value is longer than 65536 bytes"}, 1},
      {"a quoted value over the limit", "a\n\"" + too_long + "\"\n",
       {2, "a value is longer than 65536 bytes"}, 1},
      {"a quoted value over the limit, never closed", "\"" + too_long,
       {1, "a value is longer than 65536 bytes"}, 0},
      {"a row of too many values", "a\n" + std::string(1024, ','),
       {2, "a row has more than 1024 values"}, 1},
  };
  for (const BadCase& c : cases) {
    for (const std::size_t step : {0, 1, 5}) {
      // Only the inputs holding a 65,537-byte value are skipped here. The row of 1,024 commas is
      // 1,026 bytes with its first line, so it is still fed byte by byte.
      if (step == 1 && c.input.size() > 4096) continue;  // the one-byte feed is slow, not wrong
      SCOPED_TRACE(std::string(c.what) + ", fed " + std::to_string(step) + " bytes at a time");
      const Parsed parsed = Parse(c.input, step);
      EXPECT_EQ(parsed.problem, c.problem);
      EXPECT_EQ(parsed.rows.size(), c.rows_before);
    }
  }
}

TEST(CsvReaderTest, AHugeValueOrRowIsRefusedWithoutHoldingIt) {
  // Ten megabytes in one value, and a million empty values in one row: each is refused as
  // soon as it passes its limit (the sanitizer build would report a runaway allocation).
  const std::string big_value(10 * 1024 * 1024, 'y');
  // In pieces of 1 MiB this input takes eleven feeds, and the value passes its limit within the
  // first. The row below is 1,000,006 bytes and fits in one piece.
  const Parsed value = Parse("name\n" + big_value + "\n", 1 << 20);
  EXPECT_EQ(value.problem, (CsvProblem{2, "a value is longer than 65536 bytes"}));
  const Parsed row = Parse("name\n" + std::string(1'000'000, ',') + "\n", 1 << 20);
  EXPECT_EQ(row.problem, (CsvProblem{2, "a row has more than 1024 values"}));
}

TEST(CsvReaderTest, LimitsAreTheCallersToChoose) {
  // At most 4 bytes in a value and 2 values in a row. "abcd,ef" meets both limits exactly and
  // passes, so the limits are inclusive.
  const CsvLimits small{4, 2};
  EXPECT_EQ(Parse("abcd,ef\n", 0, small).problem, std::nullopt);
  EXPECT_EQ(Parse("abcde\n", 0, small).problem,
            (CsvProblem{1, "a value is longer than 4 bytes"}));
  EXPECT_EQ(Parse("a,b,c\n", 0, small).problem, (CsvProblem{1, "a row has more than 2 values"}));
}

TEST(CsvReaderTest, TheProblemFoundDoesNotDependOnWhereTheInputIsCut) {
  // Each once gave one problem read whole and another read in pieces.
  const CsvLimits small{4, 2};
  const struct {
    const char* what;
    std::string input;
    CsvProblem problem;
  } cases[] = {
      {"a NUL after a long value", std::string("abcdefg\0\n", 9),
       {1, "a value is longer than 4 bytes"}},
      {"a quoted value of the limit, then too many values", "\"abcd\",b,c\n",
       {1, "a row has more than 2 values"}},
      {"a quoted value of the limit, then a stray character", "\"abcd\"x\n",
       {1, "a misplaced quote: quote a value whole and double the quotes in it"}},
      {"a quoted value past the limit, then a stray character", "\"abcde\"x\n",
       {1, "a value is longer than 4 bytes"}},
  };
  // The last step equals the input's size, so reading it whole is covered too. The limit on a
  // value wins over what follows it: "abcdefg" passes 4 bytes at its fifth, before the NUL is
  // reached. Enclosing quotes do not count towards the limit.
  for (const auto& c : cases) {
    for (std::size_t step = 1; step <= c.input.size(); ++step) {
      SCOPED_TRACE(std::string(c.what) + ", fed " + std::to_string(step) + " bytes at a time");
      EXPECT_EQ(Parse(c.input, step, small).problem, c.problem);
    }
  }
}

TEST(CsvReaderTest, TheSinkCanStopTheReading) {
  std::vector<long> lines;
  CsvParser parser([&lines](const CsvRecord& record) {
    lines.push_back(record.line);
    return lines.size() < 2;
  });
  // The sink declines after the second record, so neither "c" nor the unclosed quote may be
  // reported. A stop asked for by the sink is not a problem, hence the empty result of Finish.
  EXPECT_FALSE(parser.Feed("a\nb\nc\n\"unclosed"));
  EXPECT_EQ(parser.Finish(), std::nullopt);
  EXPECT_EQ(lines, (std::vector<long>{1, 2}));
}

TEST(CsvReaderTest, StreamsALargeCardWithItsLineNumbers) {
  // 50,000 rows of a card-like width, with a quoted two-line comment every 1,000 rows.
  std::string card = "race,post,name,comment\n";
  long expected_line = 2;
  std::vector<long> starts;
  for (int row = 0; row < 50'000; ++row) {
    starts.push_back(expected_line);
    card.append("R").append(std::to_string(row / 7)).append(",");
    card.append(std::to_string(row % 7 + 1)).append(",DOG ").append(std::to_string(row));
    card.append(",");
    if (row % 1000 == 0) {
      card += "\"two\nlines\"\n";
      expected_line += 2;
    } else {
      card += "GOOD\n";
      expected_line += 1;
    }
  }
  std::size_t rows = 0;
  bool lines_right = true;
  // The result is gathered in one flag, so a fault does not print up to 50,000 failures.
  CsvParser parser([&](const CsvRecord& record) {
    if (record.line == 1) return true;
    lines_right = lines_right && record.values.size() == 4 && record.line == starts[rows];
    ++rows;
    return true;
  });
  // Each piece is a temporary string, gone once its Feed returns, so a record cut by the edge has
  // to be carried over by the parser itself.
  for (std::size_t at = 0; at < card.size(); at += 65536) parser.Feed(card.substr(at, 65536));
  EXPECT_EQ(parser.Finish(), std::nullopt);
  EXPECT_EQ(rows, 50'000u);
  EXPECT_TRUE(lines_right);
}

TEST(CsvReaderTest, ReadsAFileOrStandardInput) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "card.csv").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" "race,post\r\nR1,1\r\n";
  std::vector<Row> rows;
  EXPECT_EQ(ReadCsvFile(path, Collect(rows)), std::nullopt);
  EXPECT_EQ(rows, (std::vector<Row>{{1, {"race", "post"}}, {2, {"R1", "1"}}}));

  // "-" is standard input: here the same file put in its place.
  rows.clear();
  // The original descriptor is kept aside and put back after the reading, so later tests do not
  // find standard input still on the card.
  const int saved = dup(STDIN_FILENO);
  ASSERT_TRUE(std::freopen(path.c_str(), "rb", stdin));
  const std::optional<CsvProblem> problem = ReadCsvFile("-", Collect(rows));
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(problem, std::nullopt);
  EXPECT_EQ(rows.size(), 2u);

  EXPECT_EQ(ReadCsvFile((dir.path() / "missing.csv").string(), Collect(rows)),
            (CsvProblem{0, "cannot open: No such file or directory"}));
  EXPECT_EQ(ReadCsvFile(dir.path().string(), Collect(rows)),
            (CsvProblem{0, "cannot read: Is a directory"}));
}

}  // namespace
}  // namespace cards
