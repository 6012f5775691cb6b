#include "cards/csv_scanner.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cards/csv_delimiters.h"
#include "cards/csv_reader.h"
#include "csv_rows.h"

namespace cards {
namespace {

using Row = CsvRow;
using Read = CsvReading;

CsvSink Collect(std::vector<Row>& rows) { return CollectRows(rows); }

std::vector<CsvSearch> Searches() {
  std::vector<CsvSearch> searches;
  for (const CsvSearch search : kCsvSearches) {
    if (Supported(search)) searches.push_back(search);
  }
  return searches;
}

// The input cut at each of `cuts` (offsets, rising), each part fed in turn: as parts of the one
// buffer, or each part copied into a buffer of its own.
Read Scan(std::string_view input, std::vector<std::size_t> cuts, CsvSearch search, bool own_buffers,
          CsvLimits limits = {}) {
  Read read;
  std::deque<std::string> buffers;
  CsvScanner scanner(Collect(read.rows), limits, false, search);
  cuts.push_back(input.size());
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    std::string_view part = input.substr(at, cut - at);
    if (own_buffers) part = buffers.emplace_back(part);
    at = cut;
    if (!scanner.Feed(part)) break;
  }
  read.problem = scanner.Finish();
  return read;
}

Read Plain(std::string_view input, CsvLimits limits = {}) {
  Read read;
  CsvParser parser(Collect(read.rows), limits);
  parser.Feed(input);
  read.problem = parser.Finish();
  return read;
}

// Cuts every `step` bytes.
std::vector<std::size_t> Every(std::size_t step, std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = step; step > 0 && at < size; at += step) cuts.push_back(at);
  return cuts;
}

TEST(CsvScannerTest, EverySearchFindsTheSameDelimitersAsALookAtEachByte) {
  // Random bytes rich in delimiters, at every length around the block and word sizes, and at
  // every alignment of the start.
  std::mt19937 random(29);
  const char alphabet[] = {',', '"', '\r', '\n', '\0', 'a', ' ', '\xFF', '\x80', '\x2B'};
  std::string bytes(300, ' ');
  for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
  std::vector<std::uint32_t> offsets(bytes.size());
  for (std::size_t start = 0; start < 9; ++start) {
    for (std::size_t size = 0; start + size <= bytes.size(); size += size < 140 ? 1 : 37) {
      const std::string_view part = std::string_view(bytes).substr(start, size);
      std::vector<std::uint32_t> expected;
      for (std::uint32_t i = 0; i < size; ++i) {
        if (std::string_view(",\"\r\n\0", 5).find(part[i]) != std::string_view::npos) {
          expected.push_back(i);
        }
      }
      for (const CsvSearch search : Searches()) {
        SCOPED_TRACE(std::string(Name(search)) + " from " + std::to_string(start) + ", " +
                     std::to_string(size) + " bytes");
        const std::size_t found = FindCsvDelimiters(search, part, offsets.data());
        ASSERT_EQ(std::vector<std::uint32_t>(offsets.begin(), offsets.begin() + found), expected);
      }
    }
  }
}

struct Case {
  const char* what;
  std::string input;
  Read read;
};

// The case as the plain reader gives it, and as the scanner does with every search, fed in
// pieces of each of `steps` bytes (0: whole), from one buffer and from buffers of their own.
void ExpectEveryWay(const Case& c, CsvLimits limits, std::initializer_list<std::size_t> steps) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(Plain(c.input, limits), c.read);
  for (const CsvSearch search : Searches()) {
    for (const bool own_buffers : {false, true}) {
      for (const std::size_t step : steps) {
        SCOPED_TRACE(std::string(Name(search)) + (own_buffers ? ", own buffers" : "") + ", fed " +
                     std::to_string(step) + " bytes at a time");
        EXPECT_EQ(Scan(c.input, Every(step, c.input.size()), search, own_buffers, limits), c.read);
      }
    }
  }
}

// Each case is what the plain reader gives too.
TEST(CsvScannerTest, RecordsAndProblemsAsThePlainReaderGivesThem) {
  const CsvLimits small{4, 3};
  const std::string misplaced =
      "a misplaced quote: quote a value whole and double the quotes in it";
  const std::string too_long = "a value is longer than 4 bytes";
  const std::string wide(70, 'w');  // more than a block of the search
  const Case cases[] = {
      {"LF and CRLF", "a,b\nc\r\nd", {{{1, {"a", "b"}}, {2, {"c"}}, {3, {"d"}}}, {}}},
      {"a lone CR ends a record, not a line",
       "a\rb\n\r\n\nc",
       {{{1, {"a"}}, {1, {"b"}}, {4, {"c"}}}, {}}},
      {"empty values", ",\n\"\",\n", {{{1, {"", ""}}, {2, {"", ""}}}, {}}},
      {"quotes, doubled quotes and quoted line breaks",
       "\"a,\"\"b\"\"\",\"x\r\ny\"\n\"\"\"\"\n",
       {{{1, {"a,\"b\"", "x\r\ny"}}, {3, {"\""}}}, {}}},
      {"the byte-order mark",
       "\xEF\xBB\xBF"
       "a\n\xEF\xBB\xBF",
       {{{1, {"a"}}, {2, {"\xEF\xBB\xBF"}}}, {}}},
      {"the start of a mark alone", "\xEF\xBB", {{{1, {"\xEF\xBB"}}}, {}}},
      {"a value wider than a block", wide + "," + wide + "\n", {{{1, {wide, wide}}}, {}}},
      {"an unclosed quote",
       "a\n\"b\nc",
       {{{1, {"a"}}}, CsvProblem{2, "a quoted value is not closed"}}},
      {"a quote inside a value", "a\nb\"", {{{1, {"a"}}}, CsvProblem{2, misplaced}}},
      {"text after a closing quote", "\"a\"b,c", {{}, CsvProblem{1, misplaced}}},
      {"a stray quote after a quoted line break", "\"a\nb\" ", {{}, CsvProblem{1, misplaced}}},
      {"a NUL, on its own line",
       std::string("a\n\"b\nc\0", 7),
       {{{1, {"a"}}}, CsvProblem{3, "not a text file (it holds a NUL byte)"}}},
  };
  for (const Case& c : cases) ExpectEveryWay(c, {}, {0, 1, 2, 3, 7});
  // The limits, which judge a value before what comes after it.
  const Case limited[] = {
      {"a value of the limit", "abcd,\"ef\"\"g\"\n", {{{1, {"abcd", "ef\"g"}}}, {}}},
      {"a value past it", "abcde,f\n", {{}, CsvProblem{1, too_long}}},
      {"a doubled quote past it", "\"ab\"\"cd\"\n", {{}, CsvProblem{1, too_long}}},
      {"a row past the limit of values",
       "a\nb,c,d,e\n",
       {{{1, {"a"}}}, CsvProblem{2, "a row has more than 3 values"}}},
      {"a quoted value of the limit, then a stray character",
       "\"abcd\"x\n",
       {{}, CsvProblem{1, misplaced}}},
      {"a quoted value past the limit, then a stray character",
       "\"abcde\"x\n",
       {{}, CsvProblem{1, too_long}}},
      {"an unquoted value one past the limit, then a quote",
       "abcde\"\n",
       {{}, CsvProblem{1, misplaced}}},
      {"a NUL after a long value", std::string("abcdefg\0", 8), {{}, CsvProblem{1, too_long}}},
      {"a NUL after a quoted value past the limit",
       std::string("\"abcde\"\0", 8),
       {{}, CsvProblem{1, too_long}}},
      {"a long value never closed", "\"abcde", {{}, CsvProblem{1, too_long}}},
  };
  for (const Case& c : limited) ExpectEveryWay(c, small, {0, 1, 3});
}

// A small card with what can go across an edge: a quoted comma, a doubled quote, a quoted line
// break, CRLF, a byte-order mark and an empty line.
const std::string kSmallCard =
    "\xEF\xBB\xBF"
    "race,post,name,comment\r\n"
    "R1,1,\"ALPHA, ARROW\",\"said \"\"fast\"\"\"\r\n"
    "R1,2,BRAVO,\"two\nlines\"\r\n"
    "\r\n"
    "R2,1,CHARLIE,\r\n"
    "R2,2,DELTA,\"\"\r\n";

TEST(CsvScannerTest, AnEdgeAtAnyByteOfACardChangesNothing) {
  const Read whole = Plain(kSmallCard);
  ASSERT_EQ(whole.rows.size(), 5u);
  for (const CsvSearch search : Searches()) {
    for (const bool own_buffers : {false, true}) {
      for (std::size_t cut = 0; cut <= kSmallCard.size(); ++cut) {
        SCOPED_TRACE(std::string(Name(search)) + (own_buffers ? ", own buffers" : "") +
                     ", cut at " + std::to_string(cut));
        EXPECT_EQ(Scan(kSmallCard, {cut}, search, own_buffers), whole);
      }
    }
  }
}

// As the card reader reads: chunks cut at line ends, each scanned on its own as though a record
// began there; where the chunk before ended inside a record, its scanner reads on through the
// next chunk instead, and the lines are those before the scanner's first byte plus its own.
TEST(CsvScannerTest, ChunksCutAtLineEndsReadAsTheWholeCard) {
  const Read whole = Plain(kSmallCard);
  std::vector<std::size_t> line_ends;
  for (std::size_t at = 0; at < kSmallCard.size(); ++at) {
    if (kSmallCard[at] == '\n') line_ends.push_back(at + 1);
  }
  const std::size_t quoted_break = kSmallCard.find("two\n") + 4;
  for (const CsvSearch search : Searches()) {
    for (const std::size_t cut : line_ends) {
      SCOPED_TRACE(std::string(Name(search)) + ", cut at " + std::to_string(cut));
      const std::string_view first = std::string_view(kSmallCard).substr(0, cut);
      const std::string_view second = std::string_view(kSmallCard).substr(cut);
      Read read;
      long base = 0;
      const auto rows_with_base = [&](const CsvRecord& record) {
        read.rows.push_back({record.line + base, {record.values.begin(), record.values.end()}});
        return true;
      };
      CsvScanner head(rows_with_base, {}, false, search);
      head.Feed(first);
      if (head.BetweenRecords()) {
        base = head.Line() - 1;
        EXPECT_NE(cut, quoted_break);
        CsvScanner next(rows_with_base, {}, true, search);
        next.Feed(second);
        read.problem = next.Finish();
      } else {
        EXPECT_EQ(cut, quoted_break);
        head.Feed(second);
        read.problem = head.Finish();
      }
      EXPECT_EQ(read, whole);
    }
  }
}

TEST(CsvScannerTest, ValuesPointIntoTheBytesUnlessRewritten) {
  // The views are kept past their record, then checked once the bytes are all fed: a plain
  // value lies in the input, a rewritten one in the scanner's own text, which never moves.
  std::string card;
  for (int row = 0; row < 2000; ++row) {
    const std::string number = std::to_string(row);
    card.append("R")
        .append(number)
        .append(",\"say \"\"")
        .append(number)
        .append("\"\"\",\"a\nb\"\n");
  }
  std::vector<std::string_view> values;
  CsvScanner scanner([&](const CsvRecord& record) {
    values.insert(values.end(), record.values.begin(), record.values.end());
    return true;
  });
  for (std::size_t at = 0; at < card.size(); at += 4096) {
    scanner.Feed(std::string_view(card).substr(at, 4096));
  }
  ASSERT_EQ(scanner.Finish(), std::nullopt);
  ASSERT_EQ(values.size(), 6000u);
  const auto in_card = [&](std::string_view value) {
    return value.data() >= card.data() && value.data() + value.size() <= card.data() + card.size();
  };
  for (std::size_t row = 0; row < 2000; ++row) {
    const std::string number = std::to_string(row);
    EXPECT_EQ(values[3 * row], std::string("R").append(number));
    EXPECT_TRUE(in_card(values[3 * row]));
    EXPECT_EQ(values[3 * row + 1], std::string("say \"").append(number).append("\""));
    EXPECT_FALSE(in_card(values[3 * row + 1]));
    EXPECT_EQ(values[3 * row + 2], "a\nb");
    EXPECT_TRUE(in_card(values[3 * row + 2]));
  }
}

TEST(CsvScannerTest, ALargeCardReadsAsThePlainReaderReadsIt) {
  // Rows of a card's widths past many blocks and the scanner's regions, with quoted commas,
  // doubled quotes and line breaks here and there, fed in pieces that cut them anywhere.
  std::string card = "race,post,name,comment\r\n";
  for (int row = 0; row < 4'000; ++row) {
    card.append("R").append(std::to_string(row / 7)).append(",");
    card.append(std::to_string(row % 7 + 1))
        .append(",DOG ")
        .append(std::to_string(row))
        .append(",");
    card += row % 97 == 0   ? "\"LED, \"\"FADED\"\"\nLATE\""
            : row % 13 == 0 ? "\"LED, FADED\""
                            : "GAMELY";
    card += "\r\n";
  }
  const Read plain = Plain(card);
  ASSERT_EQ(plain.rows.size(), 4'001u);
  for (const CsvSearch search : Searches()) {
    for (const bool own_buffers : {false, true}) {
      SCOPED_TRACE(std::string(Name(search)) + (own_buffers ? ", own buffers" : ""));
      EXPECT_EQ(Scan(card, Every(16'381, card.size()), search, own_buffers), plain);
    }
  }
}

TEST(CsvScannerTest, TheSinkCanStopTheReading) {
  std::vector<long> lines;
  CsvScanner scanner([&lines](const CsvRecord& record) {
    lines.push_back(record.line);
    return lines.size() < 2;
  });
  EXPECT_FALSE(scanner.Feed("a\nb\nc\n\"unclosed"));
  EXPECT_TRUE(scanner.Stopped());
  EXPECT_FALSE(scanner.Feed("d\n"));
  EXPECT_EQ(scanner.Finish(), std::nullopt);
  EXPECT_EQ(lines, (std::vector<long>{1, 2}));
}

}  // namespace
}  // namespace cards
