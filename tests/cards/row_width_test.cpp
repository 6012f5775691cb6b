// A row with more or fewer values than the header has columns cannot be read: which value is
// which is not known. The real program refuses it with one line and reads the rows after it as
// they are, in a card and in a results file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards_fixture.h"
#include "support/captured_run.h"
#include "support/file_bytes.h"

namespace {

using cards_testing::CardDirectory;

// The example card: the header on line 1, then two rows for each of its three dogs.
std::vector<std::string> ExampleLines() {
  const std::string card =
      testing_support::FileBytes(std::string(SOURCE_TOP) + "/tests/cards/fixtures/example_card.csv");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < card.size();) {
    const std::size_t end = std::min(card.find('\n', at), card.size());
    lines.push_back(card.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Line `number` (1 is the header) cut after its first `values` values.
void Cut(std::vector<std::string>& lines, std::size_t number, int values) {
  std::string& line = lines[number - 1];
  std::size_t at = 0;
  for (int i = 0; i < values; ++i) at = line.find(',', at) + 1;
  line.resize(at - 1);
}

struct Case {
  const char* what;
  std::string file;
  std::string refusals;  // with FILE for the file's path
};

std::string Named(std::string text, const std::string& path) {
  for (std::size_t at; (at = text.find("FILE")) != std::string::npos;) text.replace(at, 4, path);
  return text;
}

void ExpectRefused(const CardDirectory& dir, const Case& c, const std::vector<std::string>& line,
                   const std::string& path) {
  SCOPED_TRACE(c.what);
  dir.Write(std::filesystem::path(path).filename().string(), c.file);
  std::vector<std::string> arguments = line;
  arguments.insert(arguments.end(), {"--dir", dir.File("").string()});
  const auto run = testing_support::RunCaptured(HANDICAPPER_PATH, arguments);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Named(c.refusals, path));
}

TEST(RowWidth, ACardRowOfAnotherWidthIsOneRefusalAndTheRowsAfterItAreReadAsTheyAre) {
  std::vector<std::string> short_row = ExampleLines();
  ASSERT_EQ(short_row.size(), 7u);
  Cut(short_row, 3, 38);
  std::vector<std::string> long_row = ExampleLines();
  long_row[1] += ",one more";
  // The row after the long one (the same dog's second line) with a time no box takes.
  std::vector<std::string> long_then_wrong = long_row;
  const std::size_t time = long_then_wrong[2].find(",30.60,");
  ASSERT_NE(time, std::string::npos);
  long_then_wrong[2].replace(time, 7, ",30.6O,");
  std::vector<std::string> first_of_race = ExampleLines();
  Cut(first_of_race, 2, 12);
  std::string cut_off = Joined(ExampleLines());
  cut_off.resize(cut_off.rfind(",1.5,"));

  const Case cases[] = {
      {"a value short", Joined(short_row), "FILE:3: 38 values where the header has 39\n"},
      {"a value more", Joined(long_row), "FILE:2: 40 values where the header has 39\n"},
      {"a value more, then a value no box takes", Joined(long_then_wrong),
       "FILE:2: 40 values where the header has 39\n"
       "FILE:3: column pp_actual_time: '30.6O': not a number for 00.00\n"},
      {"the race's first row cut short", Joined(first_of_race),
       "FILE:2: 12 values where the header has 39\n"},
      {"the last row cut off", cut_off, "FILE:7: 33 values where the header has 39\n"},
  };
  const CardDirectory dir;
  const std::string card = dir.File("card.csv").string();
  for (const Case& c : cases) ExpectRefused(dir, c, {"predict", card}, card);

  // Refused, the card changes nothing.
  dir.Write("card.csv", cases[0].file);
  const auto before = dir.Files();
  const auto imported =
      testing_support::RunCaptured(HANDICAPPER_PATH, {"import", card, "--dir", dir.File("").string()});
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_EQ(imported.err, Named(cases[0].refusals, card));
  auto after = dir.Files();
  after.erase("handicapper.lock");
  EXPECT_TRUE(after == before);
}

TEST(RowWidth, AResultsRowOfAnotherWidthIsOneRefusal) {
  const std::string header = "race,first,second,third,win\n";
  const Case cases[] = {
      {"a row cut short, then a post the race does not have", header + "SO 5,1,2\nSO 5,1,2,9,\n",
       "FILE:2: 3 values where the header has 5\n"
       "FILE:3: column third: '9': race SO 5 has no such post\n"},
      {"a value more", header + "SO 5,1,2,3,4.20,9\n", "FILE:2: 6 values where the header has 5\n"},
  };
  const CardDirectory dir;
  dir.Write("card.csv", Joined(ExampleLines()));
  const std::string card = dir.File("card.csv").string();
  const std::string results = dir.File("results.csv").string();
  for (const Case& c : cases) ExpectRefused(dir, c, {"backtest", card, results}, results);
}

}  // namespace
