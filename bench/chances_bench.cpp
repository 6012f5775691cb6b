// The fit of the chances over 100,000 simulated races, in a temporary directory:
//   fit-vs-parse   fitting the model (all twelve features, 5-fold cross-validation, the
//                  discounts) on the races' features / reading the card and rating every race
//                  (its category figures and final scores), on the same threads; the ratio of
//                  the medians of five runs taken in turns.
//   predict-model-vs-predict   predict's printouts of 100,000 simulated races with a model's
//                  block of chances after each / without; the medians of five runs in turns.
// Then, unless --speed-only, the fitted seven points against the fixed weights on 12,000
// simulated races of each of four seeds, half to fit and half to score (the fixed weights turned
// into chances by the best single scale of the final score): the pseudo-R-squared and the top
// pick's win rate on the half not fitted.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "cards/card_reader.h"
#include "chances/card_table.h"
#include "chances/model_fit.h"
#include "chances/scoring.h"
#include "commands/card_commands.h"
#include "commands/commands.h"
#include "commands/simulate_command.h"
#include "files/file_system.h"
#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "tracks/track_records.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "chances_bench: %s failed\n", what.c_str());
  std::exit(1);
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A data directory of simulated races, with its card and results.
fs::path Simulated(const fs::path& out, std::uint64_t races, std::uint64_t seed) {
  commands::CommandOptions options;
  options.races = races;
  options.seed = seed;
  options.out_dir = out.string();
  files::PosixFileSystem file_system;
  std::ostringstream text, err;
  Check(commands::RunSimulate(options, file_system, {text, err}) == 0, "simulate: " + err.str());
  return out;
}

chances::CardTable TableOf(const fs::path& dir) {
  files::PosixFileSystem file_system;
  const std::string card = (dir / "card.csv").string(), results = (dir / "results.csv").string();
  cards::RefusalReport card_report(card), results_report(results);
  chances::CardTable table = chances::ReadCardTable({card, results, dir.string(), UnicodeToCp437},
                                                    file_system, card_report, results_report);
  Check(card_report.empty() && results_report.empty(), "reading " + dir.string());
  return table;
}

// Reading the card and rating each race on the reading threads, as predict does without its
// printouts.
class Rating : public cards::BatchWork {
 public:
  Rating(files::FileSystem& file_system, const std::string& dir, double& sum)
      : files_(file_system, dir),
        tracks_(files_, tracks::TrackRecords::Reading::kOnce),
        sum_(sum) {}
  void Race(const cards::CardRace& card) override {
    const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(card.race, tracks_);
    const handicap::DogScoreTable scores = handicap::ComputeFinalScores(card.race, figures.Dogs);
    for (int slot = 1; slot <= card.race.DogCount; ++slot) batch_ += scores[slot].FinalScore;
  }
  void Deliver() override {
    sum_ += batch_;
    batch_ = 0;
  }

 private:
  files::DataDirectory files_;
  tracks::TrackRecords tracks_;
  double& sum_;
  double batch_ = 0;
};

void ParseRatio(const fs::path& dir) {
  const chances::CardTable table = TableOf(dir);
  std::vector<double> fits, parses;
  double pseudo_r2 = 0;
  for (int run = 0; run < kRuns; ++run) {
    parses.push_back(Seconds([&] {
      files::PosixFileSystem file_system;
      cards::RefusalReport report("card.csv");
      double sum = 0;
      cards::CardWork work;
      work.batch_work = [&] { return std::make_unique<Rating>(file_system, dir.string(), sum); };
      cards::ReadCard((dir / "card.csv").string(), report, UnicodeToCp437, work);
      Check(report.empty() && sum > 0, "parse");
    }));
    fits.push_back(
        Seconds([&] { pseudo_r2 = chances::FitModel(table.races, {}).model.pseudo_r2_cv; }));
  }
  const double fit = Median(fits), parse = Median(parses);
  std::printf("ratio fit-vs-parse %zu %.2f\n", table.races.races(), fit / parse);
  std::printf(
      "  fit %.3f s (%.3f to %.3f), parse %.3f s (%.3f to %.3f), %u threads; "
      "pseudo-R2 by cross-validation %.4f\n",
      fit, *std::min_element(fits.begin(), fits.end()), *std::max_element(fits.begin(), fits.end()),
      parse, *std::min_element(parses.begin(), parses.end()),
      *std::max_element(parses.begin(), parses.end()), cards::CardReading::CardThreads(),
      pseudo_r2);
}

// Takes whatever is written and keeps none of it, so that only the writing is timed.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// handicapper's command line, in-process, its standard output discarded.
int Handicapper(std::vector<std::string> arguments, std::string* err_text = nullptr) {
  arguments.insert(arguments.begin(), "handicapper");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  Discard discard;
  std::ostream out(&discard);
  std::ostringstream err;
  const int status =
      RunHandicapperCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                [](const std::string&) { return 99; });
  if (err_text) *err_text = err.str();
  return status;
}

void PredictRatio(const fs::path& dir) {
  const std::string card = (dir / "card.csv").string(), model = (dir / "model.json").string();
  std::string err;
  Check(Handicapper({"fit", card, (dir / "results.csv").string(), "--out", model, "--dir",
                     dir.string()},
                    &err) == 0,
        "fit: " + err);
  std::vector<double> plain, with;
  for (int run = 0; run < kRuns; ++run) {
    plain.push_back(Seconds(
        [&] { Check(Handicapper({"predict", card, "--dir", dir.string()}) == 0, "predict"); }));
    with.push_back(Seconds([&] {
      Check(Handicapper({"predict", card, "--model", model, "--dir", dir.string()}) == 0,
            "predict --model");
    }));
  }
  const double a = Median(with), b = Median(plain);
  std::printf("ratio predict-model-vs-predict 100000 %.2f\n", a / b);
  std::printf("  predict --model %.3f s (%.3f to %.3f), predict %.3f s (%.3f to %.3f)\n", a,
              *std::min_element(with.begin(), with.end()),
              *std::max_element(with.begin(), with.end()), b,
              *std::min_element(plain.begin(), plain.end()),
              *std::max_element(plain.begin(), plain.end()));
}

struct Scored {
  double pseudo_r2 = 0;
  double top_pick = 0;
};

// A model fitted on the first half of the races, scored on the second.
Scored HalfAndHalf(const chances::CardTable& table, const char* features) {
  const std::size_t half = table.races.races() / 2;
  std::vector<std::size_t> fitted, scored;
  for (std::size_t race = 0; race < table.races.races(); ++race) {
    (race < half ? fitted : scored).push_back(race);
  }
  chances::FitOptions options;
  options.features = chances::ParseFeatureList(features);
  const chances::Model model = chances::FitModel(table.races.Subset(fitted), options).model;
  chances::WinnerScore score;
  long hits = 0;
  for (std::size_t race : scored) {
    const std::vector<double> chances = chances::WinChances(model, table.races.dogs(race));
    const auto winner = static_cast<std::size_t>(table.races.finish(race).dogs[0]);
    score.Add(chances, winner);
    hits += std::max_element(chances.begin(), chances.end()) - chances.begin() ==
            static_cast<std::ptrdiff_t>(winner);
  }
  return {score.pseudo_r2(), static_cast<double>(hits) / static_cast<double>(scored.size())};
}

void FittedAgainstFixed(const fs::path& temporary) {
  std::printf("12000 races a seed, 6000 fitted and 6000 scored:\n");
  std::printf("  seed   pseudo-R2: points  fixed  all   top pick: points  fixed   all\n");
  for (std::uint64_t seed : {1, 7, 42, 2026}) {
    const fs::path dir = Simulated(temporary / ("compare" + std::to_string(seed)), 12000, seed);
    const chances::CardTable table = TableOf(dir);
    const Scored points = HalfAndHalf(table, "points");
    const Scored fixed = HalfAndHalf(table, "final_score");
    const Scored all = HalfAndHalf(table, "points,signals");
    std::printf("  %4llu %18.4f %6.4f %6.4f %16.1f %% %4.1f %% %4.1f %%\n",
                static_cast<unsigned long long>(seed), points.pseudo_r2, fixed.pseudo_r2,
                all.pseudo_r2, 100 * points.top_pick, 100 * fixed.top_pick, 100 * all.top_pick);
    fs::remove_all(dir);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool speed_only = false;
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--speed-only") {
      speed_only = true;
    } else {
      std::fprintf(stderr, "usage: chances_bench [--speed-only]\n");
      return 2;
    }
  }
  const fs::path temporary =
      fs::temp_directory_path() / ("chances_bench." + std::to_string(::getpid()));
  fs::create_directories(temporary);
  ParseRatio(Simulated(temporary / "speed", commands::kMostRaces, 1));
  fs::remove_all(temporary / "speed");
  PredictRatio(Simulated(temporary / "predict", 100000, 1));
  if (!speed_only) FittedAgainstFixed(temporary);
  fs::remove_all(temporary);
  return 0;
}
