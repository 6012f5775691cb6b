// "-" as a card, a results file or the export's file is standard input or output: the real
// program with a pipe on its standard input gives what it gives on the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards_fixture.h"
#include "support/captured_run.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using cards_testing::CardDirectory;
using testing_support::CapturedRun;

std::string ExampleCard() {
  return testing_support::FileBytes(std::string(SOURCE_TOP) +
                                    "/tests/cards/fixtures/example_card.csv");
}

// Takes `arguments` by value so that it can add --dir and the test's own directory at the end,
// after the subcommand. With no `input` the child is run on nullopt, which is distinct from giving
// it an empty text.
CapturedRun Handicapper(const CardDirectory& dir, std::vector<std::string> arguments,
                        const std::optional<std::string>& input = std::nullopt) {
  arguments.push_back("--dir");
  arguments.push_back(dir.File("").string());
  return testing_support::RunCapturedOn(input, HANDICAPPER_PATH, arguments);
}

// Both subcommands share one directory, and predict runs first: import's count of 3 new dogs and 0
// known then also shows that predict put none of them in the index. Swapping the two would lose
// that check.
TEST(StandardStreams, PredictAndImportReadACardFromStandardInput) {
  const CardDirectory dir;
  const std::string card = ExampleCard();
  // Stops here on an empty fixture, since the comparisons below would then fail for a reason that
  // has nothing to do with standard input.
  ASSERT_FALSE(card.empty());
  const auto predicted = Handicapper(dir, {"predict", "-"}, card);
  EXPECT_EQ(predicted.err, "");
  EXPECT_EQ(predicted.exit_status, 0);
  EXPECT_EQ(predicted.out, testing_support::SamplePrintout());

  const auto imported = Handicapper(dir, {"import", "-"}, card);
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(imported.exit_status, 0);
  EXPECT_EQ(imported.out, "Read 1 race and 3 dogs: 3 new to the index, 0 already in it\n");
  EXPECT_EQ(dir.Read("DOGINFO.DAT"),
            testing_support::SampleDogInfo(testing_support::SampleRaceValue()));
  EXPECT_EQ(dir.Read("DOGINDEX.DAT"), testing_support::SampleDogIndex());
}

// A refusal names standard input as the file.
TEST(StandardStreams, ARefusedCardOnStandardInputIsNamedDash) {
  const CardDirectory dir;
  // Taken before the run, so that the comparison at the end shows the refused import left no data
  // file added, changed or removed.
  const auto before = dir.Files();
  const auto imported = Handicapper(dir, {"import", "-"}, "race,bogus\nR1,1\n");
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_EQ(imported.err.rfind("-:1: ", 0), 0u) << imported.err;
  EXPECT_EQ(imported.out, "");
  auto after = dir.Files();
  // The lock file is the one difference allowed after a refusal; it is dropped before the listings
  // are compared.
  after.erase("handicapper.lock");
  EXPECT_EQ(after, before);
}

TEST(StandardStreams, BacktestReadsItsResultsFromStandardInput) {
  const CardDirectory dir;
  dir.Write("card.csv", ExampleCard());
  const std::string results = "race,first,second,third,win\nSO 5,2,1,3,5.20\n";
  dir.Write("results.csv", results);
  const std::string card = dir.File("card.csv").string();
  // The run on the file sets what the piped run must print. The card is a named file in both, so
  // standard input carries the results alone.
  const auto from_file = Handicapper(dir, {"backtest", card, dir.File("results.csv").string()});
  ASSERT_EQ(from_file.exit_status, 0) << from_file.err;
  // Two runs that matched no race could also print the same, so this makes sure the result row was
  // joined to its race.
  EXPECT_NE(from_file.out.find("1 race with a result,"), std::string::npos) << from_file.out;
  const auto piped = Handicapper(dir, {"backtest", card, "-"}, results);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.exit_status, 0);
  EXPECT_EQ(piped.out, from_file.out);
}

// export writes standard output for "-" and when no file is named; the --dir before the
// subcommand is the same data directory as after it.
TEST(StandardStreams, ExportWritesStandardOutput) {
  const CardDirectory dir;
  const auto imported = Handicapper(dir, {"import", "-"}, ExampleCard());
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  const auto to_file = Handicapper(dir, {"export", dir.File("out.csv").string()});
  ASSERT_EQ(to_file.exit_status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  const std::string exported = dir.Read("out.csv");
  // Guards the comparisons below: an empty export would equal an empty standard output.
  EXPECT_NE(exported.find("ALPHA ARROW"), std::string::npos) << exported;
  // These go to RunCaptured directly, because Handicapper always puts --dir last and the third
  // line needs it before the subcommand.
  const std::vector<std::vector<std::string>> lines = {
      {"export", "-", "--dir", dir.File("").string()},
      {"export", "--dir", dir.File("").string()},
      {"--dir", dir.File("").string(), "export"},
  };
  for (const auto& line : lines) {
    // The second word differs in each line ("-", "--dir", the directory's path), so it tells which
    // one failed.
    SCOPED_TRACE(line[1]);
    const auto run = testing_support::RunCaptured(HANDICAPPER_PATH, line);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, exported);
  }
}

}  // namespace
