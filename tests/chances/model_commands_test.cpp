// predict --model and backtest --model run as handicapper runs them, on a small card with
// today's odds: the chances' block after each printout left unchanged, their JSON, the stakes,
// the chances scored out of sample by a walk-forward and on the races a model did not see, and
// the command lines refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_runs.h"
#include "data_layout/data_layout.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using chances_testing::CommandLine;
using chances_testing::CommandRun;
using nlohmann::json;

// The checks below lean on this being 120 as well as on the constant itself: two walk-forward
// parts give the literal 60 rated races, and twenty parts give the 6 races that are too few to
// fit. Another number means changing those literals too, and an odd one would break the halves.
constexpr int kRaces = 120;

// A data directory with the card of 120 races and its results, a model fitted on all of them and
// one fitted on the first half (the first 60 races of the same draws).
class ModelCommands : public ::testing::Test {
 protected:
  // Runs once before the tests of the suite, which share its files, so a test may add files but
  // must not alter the cards or the models. dir_ has to be set first, because Path reads it in
  // each later line.
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    ASSERT_TRUE(data_layout::LayOutDataDirectory(Path("").string()));
    fs::create_directory(Path("half"));
    chances_testing::WriteOddsCard(Path(""), kRaces);
    chances_testing::WriteOddsCard(Path("half"), kRaces / 2);
    for (const auto& [card, model] :
         {std::pair{"card.csv", "all.json"}, std::pair{"half/card.csv", "half.json"}}) {
      // The results are looked for beside the card: "card.csv" leads to results.csv in the data
      // directory, "half/card.csv" to half/results.csv. So each model is fitted on a card with its
      // own results, though both fits take the same --dir.
      const fs::path results = Path(card).parent_path() / "results.csv";
      const CommandRun fit = CommandLine({"fit", Path(card), results, "--features", "win_points",
                                          "--out", Path(model), "--dir", Path("")});
      ASSERT_EQ(fit.status, 0) << fit.err;
    }
  }
  static void TearDownTestSuite() { delete dir_; }
  // An empty name gives the data directory itself, which is how --dir is filled in.
  static fs::path Path(const std::string& name) { return dir_->path() / name; }
  // Takes its arguments by value, so the added --dir stays out of the caller's list. The tests
  // rely on this when they run a list, extend it and run it again.
  static CommandRun Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--dir", Path("").string()});
    return CommandLine(arguments);
  }
  static testing_support::TempDir* dir_;
};

testing_support::TempDir* ModelCommands::dir_ = nullptr;

// Each line of `text` (lines ending in LF or CR LF) within 80 columns.
void ExpectWithinEightyColumns(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // getline cuts at LF and leaves the CR on the line. Without this step a full line of 80
    // characters would measure 81 and fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 80u) << line;
  }
}

// No figure of the JSON is null (nor, as its text shows, inf or nan).
void ExpectEveryFigureANumber(const json& value, const std::string& where) {
  // JSON has no spelling for infinity or nan, and nlohmann's writer puts null in their place, so
  // this check catches them too. The walk goes down through objects and arrays and builds the path
  // in `where`, such as report.chances.calibration[3], so that a failure names its figure.
  EXPECT_FALSE(value.is_null()) << where;
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) ExpectEveryFigureANumber(item, where + "." + key);
  } else if (value.is_array()) {
    for (std::size_t k = 0; k < value.size(); ++k) {
      ExpectEveryFigureANumber(value[k], where + "[" + std::to_string(k) + "]");
    }
  } else if (value.is_number()) {
    EXPECT_TRUE(std::isfinite(value.get<double>())) << where;
  }
}

// Cuts each block out of the printout made with the model and compares what is left, byte for
// byte, with the printout made without one.
TEST_F(ModelCommands, PredictAddsABlockAfterEachPrintoutAndLeavesThePrintoutAsItWas) {
  const CommandRun plain = Run({"predict", Path("card.csv")});
  const CommandRun with = Run({"predict", Path("card.csv"), "--model", Path("all.json")});
  ASSERT_EQ(with.status, 0) << with.err;
  // Each block runs from its heading to the next race's printout.
  const std::string heading = " Chances by the model\r\n";
  std::string without_blocks = with.out;
  int blocks = 0;
  // Each pass erases the heading it found, so searching again from the start reaches the next
  // block, and the loop ends when none is left.
  for (std::size_t at; (at = without_blocks.find(heading)) != std::string::npos; ++blocks) {
    // After the last race there is no further " Date:", and next is npos. next - at is then still
    // larger than what remains, and substr and erase both stop at the end of the text.
    const std::size_t next = without_blocks.find(" Date:", at);
    const std::string block = without_blocks.substr(at, next - at);
    EXPECT_NE(block.find(" Likeliest trifectas: "), std::string::npos) << block;
    // Neither --kelly nor --bank was given, so this line also pins their defaults, 0.25 and 100.
    EXPECT_NE(block.find(" Stakes: 0.25 of Kelly's, of a bank of 100.00\r\n"), std::string::npos);
    without_blocks.erase(at, next - at);
  }
  // The count is needed beside the comparison below: a race with no block at all would leave the
  // stripped text equal to the plain one.
  EXPECT_EQ(blocks, kRaces);
  EXPECT_EQ(without_blocks, plain.out);
  ExpectWithinEightyColumns(with.out);
}

// Three runs on the same card are matched by race and dog index: without a model, with the default
// stakes, and with a larger fraction and bank.
TEST_F(ModelCommands, PredictsJsonGivesEachDogsFiguresAndEachRacesOrders) {
  const json plain = json::parse(Run({"predict", Path("card.csv"), "--json"}).out);
  const json with =
      json::parse(Run({"predict", Path("card.csv"), "--json", "--model", Path("all.json")}).out);
  const json doubled = json::parse(Run({"predict", Path("card.csv"), "--json", "--model",
                                        Path("all.json"), "--kelly", "0.5", "--bank", "1000"})
                                       .out);
  ASSERT_EQ(with["races"].size(), static_cast<std::size_t>(kRaces));
  EXPECT_FALSE(plain["races"][0]["dogs"][0].contains("chance"));
  EXPECT_FALSE(plain["races"][0].contains("orders"));
  for (std::size_t r = 0; r < with["races"].size(); ++r) {
    SCOPED_TRACE(r);
    const json& race = with["races"][r];
    double chances = 0, stakes = 0;
    std::set<int> posts;
    for (std::size_t d = 0; d < race["dogs"].size(); ++d) {
      const json& dog = race["dogs"][d];
      posts.insert(dog["post"].get<int>());
      // Converting a JSON null to double throws, so this line also requires a figure for the odds
      // and the stake of each dog, even where the stake is 0.
      const double p = dog["chance"], odds = dog["odds"], stake = dog["stake"];
      chances += p;
      stakes += stake;
      // Odds are the profit on a unit staked, so a winning bet returns odds + 1. A chance of 0.25
      // has fair odds of 1 / 0.25 - 1 = 3, and at odds of 4 its edge is 0.25 x 5 - 1 = 0.25.
      EXPECT_NEAR(dog["fair_odds"].get<double>(), 1 / p - 1, 1e-9);
      EXPECT_NEAR(dog["edge"].get<double>(), p * (odds + 1) - 1, 1e-9);
      EXPECT_GE(stake, 0);
      // Twice the fraction of ten times the bank, where the bets together stay within it.
      if (stakes * 2 <= 100) {
        // The factor is (0.5 / 0.25) x (1000 / 100) = 2 x 10 = 20, so a stake of 1.50 becomes
        // 30.00.
        EXPECT_NEAR(doubled["races"][r]["dogs"][d]["stake"].get<double>(), 20 * stake, 1e-9);
      }
      // The rest of each dog as predict gives it without a model.
      json bare = dog;
      for (const char* key : {"chance", "fair_odds", "edge", "stake"}) bare.erase(key);
      EXPECT_EQ(bare, plain["races"][r]["dogs"][d]);
    }
    EXPECT_NEAR(chances, 1, 1e-9);
    EXPECT_LE(stakes, 100 + 1e-9);
    const json& orders = race["orders"];
    ASSERT_EQ(orders.size(), 6u);
    for (std::size_t k = 0; k < orders.size(); ++k) {
      const json& order = orders[k];
      EXPECT_EQ(order["bet"], k < 3 ? "perfecta" : "trifecta");
      EXPECT_EQ(order["posts"].size(), k < 3 ? 2u : 3u);
      for (const json& post : order["posts"]) EXPECT_TRUE(posts.contains(post.get<int>()));
      // The perfectas are at 0 to 2 and the trifectas at 3 to 5, each three likeliest first.
      // Indexes 0 and 3 open a group and are not compared with the entry before, which for 3 would
      // be a perfecta.
      if (k % 3 > 0) {
        EXPECT_LE(order["chance"].get<double>(), orders[k - 1]["chance"].get<double>());
      }
    }
  }
}

// Runs the same walk-forward twice, as text with a chart and then as JSON, and checks the two
// against each other as well as against the report without a model.
TEST_F(ModelCommands, BacktestScoresTheChancesByAWalkForward) {
  const std::string svg = Path("chart.svg").string();
  const std::vector<std::string> backtest = {"backtest", Path("card.csv"), Path("results.csv")};
  const CommandRun plain = Run(backtest);
  std::vector<std::string> walk = backtest;
  walk.insert(walk.end(), {"--model", Path("all.json"), "--folds", "2", "--svg", svg});
  const CommandRun text = Run(walk);
  ASSERT_EQ(text.status, 0) << text.err;
  // The report as it was, then the chances'.
  ASSERT_EQ(text.out.substr(0, plain.out.size()), plain.out);
  const std::string opening =
      "\nchances out of sample: 60 races, each rated by a model fitted on the races\n"
      "before it (a walk-forward in 2 parts, the first part not rated)\n";
  // substr throws when it starts past the end of the text, so the assertion on the plain report
  // has to stop the test before this line if the output is too short.
  EXPECT_EQ(text.out.substr(plain.out.size(), opening.size()), opening);
  for (const char* part :
       {"\ncalibration of the chances to win", "\nchances of second place", "\nworst bin: ",
        "\nvalue bets: each dog whose edge at today's odds "
        "is above 5.0 %, on 60 races\n",
        "\nflat  ", "\nkelly  "}) {
    EXPECT_NE(text.out.find(part), std::string::npos) << part;
  }
  ExpectWithinEightyColumns(text.out);
  const std::string chart = testing_support::FileBytes(svg);
  EXPECT_NE(chart.find("Reliability of the chances, out of sample"), std::string::npos);

  // The chart was read before this second run, which is given the same --svg path. Only --json and
  // --edge are added, and the edge concerns the value bets, so the first run's chart can still be
  // held against this run's calibration bins.
  walk.insert(walk.end(), {"--json", "--edge", "0.2"});
  const CommandRun as_json = Run(walk);
  ASSERT_EQ(as_json.status, 0) << as_json.err;
  const json report = json::parse(as_json.out);
  ExpectEveryFigureANumber(report, "report");
  const json& chances = report["chances"];
  EXPECT_EQ(chances["scored"], "walk_forward");
  EXPECT_EQ(chances["parts"], 2);
  EXPECT_EQ(chances["races"], 60);
  EXPECT_EQ(chances["public_races"], 60);
  for (const char* key : {"log_loss", "pseudo_r2", "pseudo_r2_public", "pseudo_r2_difference",
                          "pseudo_r2_difference_interval", "pseudo_r2_against_public"}) {
    EXPECT_TRUE(chances.contains(key)) << key;
  }
  long dogs = 0, points = 0;
  for (const char* bins : {"calibration", "calibration_second", "calibration_second_harville"}) {
    ASSERT_EQ(chances[bins].size(), 10u) << bins;
    for (const json& bin : chances[bins]) {
      // A bin's "races" counts dogs: the first table's bins add up to 60 races x 5 dogs = 300. The
      // name is compared as a std::string because == on two char pointers would compare addresses.
      // points, unlike dogs, runs over all three tables.
      dogs += bins == std::string("calibration") ? bin["races"].get<long>() : 0;
      points += bin["races"].get<long>() > 0;
    }
  }
  EXPECT_EQ(dogs, 60 * 5);
  // A point of the diagram for each bin with dogs in it.
  long drawn = 0;
  // ++at steps past the start of the match, or find would return the same place for ever.
  for (std::size_t at = 0; (at = chart.find("class=\"reliability\"", at)) != std::string::npos;
       ++at) {
    ++drawn;
  }
  // Three tables of ten bins allow at most 30 points; an empty bin must draw none.
  EXPECT_EQ(drawn, points);
  const json& value = chances["value"];
  EXPECT_EQ(value["edge"], 0.2);
  EXPECT_EQ(value["races"], 60);
  for (const char* staking : {"flat", "kelly"}) {
    for (const char* key : {"bets", "hits", "roi", "roi_interval", "final_bank", "max_drawdown"}) {
      EXPECT_TRUE(value[staking].contains(key)) << staking << "." << key;
    }
  }
}

TEST_F(ModelCommands, WithoutAWalkForwardOnlyTheRacesTheModelDidNotSee) {
  // The list ends with --model, so each run below completes it by adding the model's path.
  const std::vector<std::string> backtest = {"backtest", Path("card.csv"), Path("results.csv"),
                                             "--json", "--model"};
  std::vector<std::string> half = backtest;
  half.push_back(Path("half.json"));
  const CommandRun unseen = Run(half);
  ASSERT_EQ(unseen.status, 0) << unseen.err;
  // Held by value: a reference to "chances" would dangle once the parsed temporary is gone.
  const json chances = json::parse(unseen.out)["chances"];
  EXPECT_EQ(chances["scored"], "unseen");
  // The half card holds the same races as the first 60 of the full one, so 120 - 60 = 60 are left
  // to score.
  EXPECT_EQ(chances["races"], kRaces / 2);

  std::vector<std::string> all = backtest;
  all.push_back(Path("all.json"));
  // With no race left to score the command must fail outright: status 1, the reason on the error
  // stream, and no partial JSON on the output.
  const CommandRun seen = Run(all);
  EXPECT_EQ(seen.status, 1);
  EXPECT_EQ(seen.out, "");
  EXPECT_NE(seen.err.find("all.json was fitted on every race with a result, so none is left to "
                          "judge its chances on; give --folds K"),
            std::string::npos)
      << seen.err;
}

TEST_F(ModelCommands, WrongLinesAndModelsAreRefused) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // command reads it. Its text is well-formed JSON, so the refusal has to come from its content.
  std::ofstream(Path("broken.json")) << "{\"version\": 2}";
  const std::string card = Path("card.csv"), results = Path("results.csv");
  const std::string model = Path("all.json");
  // Status 2 goes with a wrong command line, status 1 with a file or a fit that fails once the
  // work has begun. Each message is a fragment to be found anywhere in the error text. In the last
  // case 120 races in 20 parts make 6 a part, and part 2 has only part 1 to be fitted on.
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } cases[] = {
      {{"predict", card, "--kelly", "0.5"}, 2, "--kelly requires --model"},
      {{"predict", card, "--bank", "50"}, 2, "--bank requires --model"},
      {{"predict", card, "--model", model, "--kelly", "1.5"}, 2, "--kelly"},
      {{"predict", card, "--model", model, "--bank", "0"}, 2, "--bank: must be above 0"},
      {{"predict", card, "--model", Path("broken.json")}, 1, "; not a model file"},
      {{"predict", card, "--model", Path("none.json")}, 1, "none.json: cannot be read"},
      {{"backtest", card, results, "--folds", "3"}, 2, "--folds requires --model"},
      {{"backtest", card, results, "--edge", "0.1"}, 2, "--edge requires --model"},
      {{"backtest", card, results, "--model", model, "--folds", "1"}, 2, "--folds"},
      {{"backtest", card, results, "--model", Path("broken.json")}, 1, "; not a model file"},
      // Parts of six races are too few to fit on.
      {{"backtest", card, results, "--model", model, "--folds", "20"},
       1,
       "handicapper: backtest: the walk-forward's fit for part 2 of 20, on the 6 races before "
       "it: too few races"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
