// The chances judged on simulate's market as handicapper runs them: the fitted points against the
// fixed weights by a walk-forward, the calibration of winning and of second place, the second
// stage against the public, the chances against the true ones, and two controls: a public that
// bets the true chances is not beaten, and the true chances themselves grow a Kelly bank
// against a public that misjudges. Each market is simulated once for the whole suite; the
// sanitizer build runs the same on few races for its memory checks alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "chances/card_table.h"
#include "chances/value_bets.h"
#include "command_runs.h"
#include "commands/commands.h"
#include "commands/simulate_command.h"
#include "files/file_system.h"
#include "simulate/model.h"
#include "support/file_bytes.h"
#include "support/sanitized.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using chances_testing::CommandLine;
using chances_testing::CommandRun;
using nlohmann::json;

constexpr long kRaces = testing_support::kSanitized ? 1000 : 20000;
// The efficient public's control needs no more than its intervals' width shows.
constexpr long kEfficientRaces = testing_support::kSanitized ? 1000 : 5000;

// The lines of a CSV file, its header first.
std::vector<std::string> LinesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream text(testing_support::FileBytes(file.string()));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream text(line);
  for (std::string field; std::getline(text, field, ',');) fields.push_back(field);
  return fields;
}

// The rows of `from`/card.csv and results.csv whose race passes `keep`, written into `to`; with
// `odds` false, the card's odds left blank. (simulate quotes no field: its commas split them.)
template <typename Keep>
void CopyRaces(const fs::path& from, const fs::path& to, bool odds, Keep keep) {
  fs::create_directories(to);
  for (const char* name : {"card.csv", "results.csv"}) {
    const std::vector<std::string> lines = LinesOf(from / name);
    const std::vector<std::string> header = FieldsOf(lines[0]);
    const std::size_t odds_column =
        std::find(header.begin(), header.end(), "odds") - header.begin();
    std::string text = lines[0] + '\n';
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      if (!keep(line.substr(0, line.find(',')))) continue;
      if (odds || odds_column == header.size()) {
        text += line + '\n';
        continue;
      }
      std::size_t start = 0;
      for (std::size_t column = 0; column < odds_column; ++column) start = line.find(',', start) + 1;
      text += line.substr(0, start) + line.substr(line.find(',', start)) + '\n';
    }
    std::ofstream(to / name) << text;
  }
}

// Each race's true chances by post, as simulate's --truth writes them.
std::map<std::string, std::map<int, double>> TruthOf(const fs::path& file) {
  std::map<std::string, std::map<int, double>> truth;
  const std::vector<std::string> lines = LinesOf(file);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> fields = FieldsOf(lines[k]);
    truth[fields[0]][std::stoi(fields[1])] = std::stod(fields[2]);
  }
  return truth;
}

// One simulated market, a directory of its own; the default one also has a copy of its card
// without today's odds.
struct Market {
  fs::path dir;
  std::vector<std::string> race_names;  // in card order

  fs::path Card() const { return dir / "card.csv"; }
  fs::path Results() const { return dir / "results.csv"; }
  fs::path Truth() const { return dir / "truth.csv"; }
  fs::path NoOdds() const { return dir / "no_odds"; }
};

Market Simulate(const fs::path& dir, long races, const std::string& public_kind, double noise) {
  commands::CommandOptions options;
  options.races = static_cast<std::uint64_t>(races);
  options.seed = 2027;
  options.out_dir = dir.string();
  options.public_kind = public_kind;
  options.public_noise = noise;
  options.truth = (dir / "truth.csv").string();
  files::PosixFileSystem file_system;
  std::ostringstream text, err;
  EXPECT_EQ(commands::RunSimulate(options, file_system, {text, err}), 0) << err.str();
  Market market{dir, {}};
  const std::vector<std::string> truth = LinesOf(market.Truth());
  for (std::size_t k = 1; k < truth.size(); ++k) {
    const std::string race = FieldsOf(truth[k])[0];
    if (market.race_names.empty() || market.race_names.back() != race) {
      market.race_names.push_back(race);
    }
  }
  return market;
}

class MarketChances : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    default_ = new Market(
        Simulate(dir_->path() / "default", kRaces, "", simulate::kDefaultPublicNoise));
    CopyRaces(default_->dir, default_->NoOdds(), false, [](const std::string&) { return true; });
    // Models fitted on the first half of the races, without today's odds: the walk-forwards
    // take their features from them, and the second half is theirs to predict.
    const std::vector<std::string>& names = default_->race_names;
    const std::set<std::string> first_half(names.begin(), names.begin() + kRaces / 2);
    CopyRaces(default_->dir, FirstHalf(), false,
              [&](const std::string& race) { return first_half.contains(race); });
    for (const char* features : {"final_score", "points", ""}) {
      Fit(FirstHalf(), *default_, features, *features ? features : "all");
    }
    efficient_ = new Market(Simulate(dir_->path() / "efficient", kEfficientRaces, "efficient", 0));
  }
  static void TearDownTestSuite() {
    delete default_;
    delete efficient_;
    delete dir_;
  }

  // fit's model of `features` (empty: its own choice) on a card in a market's directory.
  static std::string Fit(const fs::path& card_dir, const Market& market, const char* features,
                         const std::string& name) {
    const std::string model = Model(name.c_str());
    std::vector<std::string> fit = {"fit",   (card_dir / "card.csv").string(),
                                    (card_dir / "results.csv").string(),
                                    "--out", model,
                                    "--dir", market.dir.string()};
    if (*features) fit.insert(fit.end(), {"--features", features});
    const CommandRun run = CommandLine(fit);
    EXPECT_EQ(run.status, 0) << run.err;
    return model;
  }
  // backtest's chances of `model` by a walk-forward in five parts.
  static json WalkForward(const fs::path& card_dir, const Market& market,
                          const std::string& model) {
    const CommandRun run =
        CommandLine({"backtest", (card_dir / "card.csv").string(),
                     (card_dir / "results.csv").string(), "--model", model, "--folds", "5",
                     "--json", "--dir", market.dir.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
  }

  static fs::path FirstHalf() { return dir_->path() / "first-half"; }
  static std::string Model(const char* name) { return (dir_->path() / name).string() + ".json"; }

  static testing_support::TempDir* dir_;
  static Market* default_;
  static Market* efficient_;
};

testing_support::TempDir* MarketChances::dir_ = nullptr;
Market* MarketChances::default_ = nullptr;
Market* MarketChances::efficient_ = nullptr;

double WorstZ(const json& bins) {
  double worst = 0;
  for (const json& bin : bins) {
    if (bin["races"].get<long>() > 0) worst = std::max(worst, std::abs(bin["z"].get<double>()));
  }
  return worst;
}

// On the card's own signals (today's odds left out), each part rated by a fit on the parts
// before it: the fitted points pick and price the winners well, all the features better still,
// and the chances are calibrated for winning and, by the fitted discounts, for second place.
TEST_F(MarketChances, FittedChancesAreSharpAndCalibrated) {
  const Market& market = *default_;
  std::map<std::string, json> scored;
  for (const char* model : {"points", "all"}) {
    scored[model] = WalkForward(market.NoOdds(), market, Model(model))["chances"];
    const json& c = scored[model];
    std::printf(
        "%s, walk-forward in 5 parts on %ld races: pseudo-R2 %.4f, top pick %.1f %%, worst win "
        "bin |Z| %.1f, second place %.1f (plain Harville's %.1f)\n",
        model, c["races"].get<long>(), c["pseudo_r2"].get<double>(),
        100 * c["top_pick"]["hit_rate"].get<double>(), WorstZ(c["calibration"]),
        WorstZ(c["calibration_second"]), WorstZ(c["calibration_second_harville"]));
  }
  if (testing_support::kSanitized) return;
  const json &points = scored["points"], &all = scored["all"];
  EXPECT_GE(points["pseudo_r2"].get<double>(), 0.17);
  EXPECT_GE(points["top_pick"]["hit_rate"].get<double>(), 0.36);
  EXPECT_GT(all["pseudo_r2"].get<double>(), points["pseudo_r2"].get<double>());
  for (const json* c : {&points, &all}) {
    EXPECT_LE(WorstZ((*c)["calibration"]), 2.5);
    EXPECT_LE(WorstZ((*c)["calibration_second"]), 3);
    // Plain Harville's over-rates the favourites for second: the discounts are needed.
    EXPECT_GT(WorstZ((*c)["calibration_second_harville"]), 3);
  }
}

// With today's odds the second stage knows what the public knows and more, beyond the noise of
// the races.
TEST_F(MarketChances, TheSecondStageBeatsThePublic) {
  const Market& market = *default_;
  const json c = WalkForward(market.dir, market, Model("points"))["chances"];
  const json& interval = c["pseudo_r2_difference_interval"];
  std::printf("second stage on %ld races: pseudo-R2 %.4f, the public's %.4f, difference %+.4f "
              "[%+.4f, %+.4f]\n",
              c["public_races"].get<long>(), c["pseudo_r2_model_public"].get<double>(),
              c["pseudo_r2_public"].get<double>(), c["pseudo_r2_difference"].get<double>(),
              interval[0].get<double>(), interval[1].get<double>());
  if (testing_support::kSanitized) return;
  EXPECT_GT(c["pseudo_r2_model_public"].get<double>(), c["pseudo_r2_public"].get<double>());
  EXPECT_GT(interval[0].get<double>(), 0);
}

// The chances of races the models did not see against the true ones: the fitted points nearer
// than the fixed weights' final score turned into chances by the best scale.
TEST_F(MarketChances, FittedChancesLieNearerTheTruth) {
  const Market& market = *default_;
  // The last tenth of the races: enough dogs for a difference of the means many times its noise.
  const std::set<std::string> last(market.race_names.end() - kRaces / 10, market.race_names.end());
  const fs::path rest = dir_->path() / "last-tenth";
  CopyRaces(market.NoOdds(), rest, false, [&](const std::string& r) { return last.contains(r); });
  const auto truth = TruthOf(market.Truth());
  std::map<std::string, double> difference;
  for (const char* features : {"final_score", "points"}) {
    const CommandRun predict = CommandLine({"predict", (rest / "card.csv").string(), "--model",
                                            Model(features), "--json", "--dir", market.dir.string()});
    ASSERT_EQ(predict.status, 0) << predict.err;
    double sum = 0;
    long dogs = 0;
    const json predicted = json::parse(predict.out);
    for (const json& race : predicted["races"]) {
      // A race with a dog scratched after the card was written is left out: the card gives it
      // a chance, the truth none.
      const std::map<int, double>& field = truth.at(race["race"].get<std::string>());
      if (field.size() != race["dogs"].size()) continue;
      for (const json& dog : race["dogs"]) {
        sum += std::abs(dog["chance"].get<double>() - field.at(dog["post"].get<int>()));
        ++dogs;
      }
    }
    ASSERT_GT(dogs, 0);
    difference[features] = sum / static_cast<double>(dogs);
    std::printf("%s: mean absolute difference from the true chances %.4f, on %ld dogs\n",
                features, difference[features], dogs);
  }
  EXPECT_LT(difference["points"], difference["final_score"]);
}

// A public that bets the true chances leaves no value: no interval of a value bet's return lies
// above the take-out's loss.
TEST_F(MarketChances, AnEfficientPublicIsNotBeaten) {
  const Market& market = *efficient_;
  const json value =
      WalkForward(market.dir, market, Fit(market.dir, market, "", "efficient"))["chances"]["value"];
  for (const char* staking : {"flat", "kelly"}) {
    const json& interval = value[staking]["roi_interval"];
    std::printf("%s on the efficient public: %ld bets, ROI %+.3f [%+.3f, %+.3f]\n", staking,
                value[staking]["bets"].get<long>(), value[staking]["roi"].get<double>(),
                interval[0].get<double>(), interval[1].get<double>());
    EXPECT_LE(interval[0].get<double>(), -simulate::kTakeOut) << staking;
  }
}

// The true chances as the model, worked out here from the truth file: against the public that
// misjudges, fractional Kelly grows the bank.
TEST_F(MarketChances, TheTrueChancesGrowAKellyBankAgainstANoisyPublic) {
  const Market& market = *default_;
  cards::RefusalReport card_report(market.Card().string()),
      results_report(market.Results().string());
  files::PosixFileSystem file_system;
  const chances::CardTable table = chances::ReadCardTable(
      {market.Card().string(), market.Results().string(), market.dir.string(), UnicodeToCp437},
      file_system, card_report, results_report);
  ASSERT_TRUE(card_report.empty() && results_report.empty());
  const auto truth = TruthOf(market.Truth());
  std::vector<chances::ValueRace> races;
  for (std::size_t r = 0; r < table.races.races(); ++r) {
    const chances::RaceMarket& offered = table.markets[r];
    if (offered.returns.empty()) continue;
    // The runners in post order, as the truth file lists them.
    std::vector<double> chances;
    for (const auto& [post, chance] : truth.at(table.races.name(r))) chances.push_back(chance);
    ASSERT_EQ(chances.size(), offered.odds.size()) << table.races.name(r);
    races.push_back({chances, offered.odds, offered.returns});
  }
  const chances::ValueFigures figures = chances::ValueBets(races, {});
  std::printf("the true chances, %ld races: %ld Kelly bets, growth %+.4f %% a race\n",
              figures.races, figures.kelly.bets, 100 * figures.kelly.growth);
  EXPECT_GT(figures.kelly.bets, 0);
  EXPECT_GT(figures.kelly.growth, 0);
}

}  // namespace
