// handicapper fit on simulated races, run in-process as the command line runs it: the model it
// writes, the fitted points against the fixed weights out of sample, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "chances/card_table.h"
#include "chances/model_file.h"
#include "chances/model_fit.h"
#include "commands/card_commands.h"
#include "commands/commands.h"
#include "commands/simulate_command.h"
#include "data_layout/data_layout.h"
#include "files/file_system.h"
#include "support/file_bytes.h"
#include "support/sanitized.h"
#include "support/temp_dir.h"
#include "synthetic_races.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
  int status = -1;
  std::string out, err;
};

// The whole command line, as handicapper's main hands it over.
CommandRun CommandLine(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "handicapper");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  CommandRun run;
  run.status = RunHandicapperCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                         [](const std::string&) { return 99; });
  run.out = out.str();
  run.err = err.str();
  return run;
}

// `races` simulated races in `out`, a directory of their own.
void Simulate(const fs::path& out, std::uint64_t races, std::uint64_t seed) {
  commands::CommandOptions options;
  options.races = races;
  options.seed = seed;
  options.out_dir = out.string();
  files::PosixFileSystem file_system;
  std::ostringstream text, err;
  ASSERT_EQ(commands::RunSimulate(options, file_system, {text, err}), 0) << err.str();
}

chances::FittedModel FitOn(const chances::CardTable& table, const char* features) {
  chances::FitOptions options;
  options.features = chances::ParseFeatureList(features);
  return chances::FitModel(table.races, options);
}

// The share of races whose winner had the highest held-out strength of the first stage (ties to
// the lower post): the card's own signals, without the public's odds.
double TopPickRate(const chances::CardTable& table, const chances::FittedModel& fitted) {
  long hits = 0;
  for (std::size_t race = 0; race < table.races.races(); ++race) {
    const std::size_t first = table.races.first_dog(race);
    std::size_t top = 0;
    for (std::size_t j = 1; j < table.races.dogs(race).size(); ++j) {
      if (fitted.first_stage_held_out[first + j] > fitted.first_stage_held_out[first + top])
        top = j;
    }
    hits += static_cast<int>(top) == table.races.finish(race).dogs[0];
  }
  return static_cast<double>(hits) / static_cast<double>(table.races.races());
}

// On simulated races, each scored by the fold's fit that did not see it: the seven points with
// fitted weights against the final score of the fixed weights turned into chances by the best
// single scale. (On 12,000 races the figures are about 0.18-0.19 against 0.11-0.12, and top
// picks winning 36-38 % against 30-31 %; the margins here are a third of the gaps, some four
// standard errors of the differences on 3000 races.) The sanitizer build runs the same on a few
// races for its memory checks alone.
TEST(FitOnSimulatedRaces, FittedPointsBeatTheFixedWeightsOutOfSample) {
  const long races = testing_support::kSanitized ? 300 : 3000;
  const testing_support::TempDir dir;
  const fs::path sim = dir.path() / "sim";
  Simulate(sim, static_cast<std::uint64_t>(races), 2026);
  const std::string card = (sim / "card.csv").string(), results = (sim / "results.csv").string();
  const std::string model_file = (dir.path() / "points.json").string();

  const CommandRun fitted = CommandLine(
      {"fit", card, results, "--features", "points", "--out", model_file, "--dir", sim.string()});
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_EQ(fitted.err, "");
  // A race whose first place is a dead heat ("2/7") has no one winner to fit.
  long dead_heats = 0;
  std::istringstream rows(testing_support::FileBytes(results));
  for (std::string row; std::getline(rows, row);) {
    const std::size_t start = row.find(',') + 1;  // the second column, "first"
    dead_heats += row.substr(start, row.find(',', start) - start).find('/') != std::string::npos;
  }
  EXPECT_NE(fitted.out.find(std::to_string(races - dead_heats) +
                            " races fitted (0 without a result left out), 7 features"),
            std::string::npos)
      << fitted.out;
  EXPECT_NE(fitted.out.find("model            " + model_file), std::string::npos);
  const chances::Model model = chances::ReadModelFile(model_file);

  cards::RefusalReport card_report(card), results_report(results);
  files::PosixFileSystem file_system;
  const chances::CardTable table = chances::ReadCardTable(
      {card, results, sim.string(), UnicodeToCp437}, file_system, card_report, results_report);
  ASSERT_TRUE(card_report.empty() && results_report.empty());
  const chances::FittedModel points = FitOn(table, "points");
  const chances::FittedModel fixed = FitOn(table, "final_score");
  // The command's model is the library's, to the bit.
  EXPECT_EQ(chances::ModelJson(model), chances::ModelJson(points.model));

  const double points_rate = TopPickRate(table, points), fixed_rate = TopPickRate(table, fixed);
  std::printf(
      "held out, %ld races: pseudo-R2 %.4f fitted points, %.4f fixed weights; top pick "
      "%.1f %% against %.1f %%\n",
      races, points.model.pseudo_r2_cv, fixed.model.pseudo_r2_cv, 100 * points_rate,
      100 * fixed_rate);
  if (testing_support::kSanitized) return;
  EXPECT_GT(points.model.pseudo_r2_cv, fixed.model.pseudo_r2_cv + 0.02);
  EXPECT_GT(points_rate, fixed_rate + 0.02);
  // Both are worth something, and the fixed weights' best scale rates a higher score stronger.
  EXPECT_GT(fixed.model.pseudo_r2_cv, 0.05);
  EXPECT_GT(fixed.model.first.coefficients[0], 0);
}

// A card with today's odds of every dog: the second stage weighs the first stage's strength
// against the public's chance, and the summary and the model say so.
TEST(FitCommand, TheCardsOddsGiveTheSecondStage) {
  const testing_support::TempDir dir;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
  // Written through streams: g++ 12 warns wrongly of a text added to a number's.
  std::ostringstream card, results;
  card << "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,"
          "starts,wins,odds\n";
  results << "race,first,second,third\n";
  chances_testing::Draws draws(12);
  constexpr int kRaces = 80, kField = 5;
  for (int race = 1; race <= kRaces; ++race) {
    std::vector<double> truth, guess;
    std::vector<int> wins;
    for (int j = 0; j < kField; ++j) {
      wins.push_back(draws.Between(0, 5));
      truth.push_back(0.3 * wins.back() + 0.7 * draws.Normal());
      guess.push_back(truth.back() + 0.5 * draws.Normal());
    }
    const std::vector<double> public_chances = chances::ChancesOf(guess);
    for (int j = 0; j < kField; ++j) {
      char odds[16];
      std::snprintf(odds, sizeof odds, "%.2f", std::min(999.99, 1 / public_chances[j] - 1));
      card << 'R' << race << ",12/22/26,E," << race % 15 + 1 << ",SO,1650,30.00,A," << j + 1
           << ",DOG " << race * 10 + j << ",10," << wins[j] << ',' << odds << '\n';
    }
    const chances::Finish finish = chances_testing::DrawFinish(draws, truth, {});
    results << 'R' << race;
    for (int dog : finish.dogs) results << ',' << dog + 1;
    results << '\n';
  }
  std::ofstream(dir.path() / "card.csv") << card.str();
  std::ofstream(dir.path() / "results.csv") << results.str();
  const std::vector<std::string> fit = {"fit",
                                        (dir.path() / "card.csv").string(),
                                        (dir.path() / "results.csv").string(),
                                        "--features",
                                        "win_points",
                                        "--dir",
                                        dir.path().string()};
  const CommandRun text = CommandLine(fit);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("second stage     on 80 races: strength "), std::string::npos)
      << text.out;
  std::vector<std::string> as_json = fit;
  as_json.push_back("--json");
  const nlohmann::json model = nlohmann::json::parse(CommandLine(as_json).out);
  EXPECT_EQ(model["second_stage"]["races"], kRaces);
  EXPECT_GT(model["second_stage"]["coefficients"][1].get<double>(), 0);  // the public knows
  EXPECT_GT(model["second_stage"]["pseudo_r2_public"].get<double>(), 0);
}

TEST(FitCommand, RefusalsNameTheCauseAndWriteNoModel) {
  const testing_support::TempDir dir;
  const fs::path sim = dir.path() / "sim";
  Simulate(sim, 40, 3);
  const std::string card = (sim / "card.csv").string(), results = (sim / "results.csv").string();
  const std::string model = (dir.path() / "model.json").string();
  std::ofstream((dir.path() / "wrong.csv").string())
      << "race,first,second,third\nNO SUCH RACE,1,2,3\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } cases[] = {
      {{"--features", "speed"}, 2, "handicapper: --features: no feature is called 'speed'"},
      {{"--ridge", "-1"}, 2, "--ridge"},
      {{"--ridge", "nan"}, 2, "takes a number such as 0.5, not nan"},
      // Forty races are too few for twelve features.
      {{}, 1, "handicapper: fit: no model: too few races for 12 features: 40 with a winner"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"fit", card,    results,     "--out",
                                          model, "--dir", sim.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(arguments.back());
    const CommandRun run = CommandLine(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(model));
  }
  // One feature is few enough for forty races; --json prints what the file holds.
  const CommandRun json = CommandLine({"fit", card, results, "--features", "final_score", "--json",
                                       "--out", model, "--dir", sim.string()});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, testing_support::FileBytes(model));
  EXPECT_EQ(nlohmann::json::parse(json.out)["races"]["count"], 40);

  const CommandRun wrong =
      CommandLine({"fit", card, (dir.path() / "wrong.csv").string(), "--dir", sim.string()});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("wrong.csv:2: column race: 'NO SUCH RACE'"), std::string::npos)
      << wrong.err;

  const CommandRun help = CommandLine({"fit", "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"CARD", "RESULTS", "--out", "--features", "--ridge", "--json", "--dir"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(CommandLine({"--help"}).out.find("fit"), std::string::npos);
}

}  // namespace
