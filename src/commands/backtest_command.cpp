/*
 * Judges the picks against known race results and prints the figures as text or JSON, with a chart
 * file if one is asked for. Results are loaded first; the card is then read race by race through a
 * callback that finds each race's row, rates the runners and keeps advice and result together.
 * Figures are added up only after both refusal reports prove empty. With a model, the same
 * callback fills a second table, which is scored on races outside the model's fit or by a
 * walk-forward.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cards/card_reader.h"
#include "cards/results_reader.h"
#include "chances/card_table.h"
#include "chances/chance_scores.h"
#include "chances/conditional_logit.h"
#include "chances/held_out.h"
#include "chances/model_file.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/race_rating.h"
#include "commands/record_files.h"
#include "files/runtime_error.h"
#include "reports/backtest.h"
#include "reports/backtest_report.h"
#include "tracks/track_records.h"

namespace commands {
namespace {

// Held back until the whole card and all results are accepted, so a refusal found late leaves no
// partial figures.
struct PredictedRace {
  reports::RaceAdvice advice;
  cards::RaceResult result;
};

bool WriteFile(const std::string& path, const std::string& bytes, std::ostream& err) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  // Buffered bytes must go out before the test, or a full disk would show only in the destructor,
  // which reports nothing. A failed open is caught by the same test.
  file.flush();
  if (!file) {
    err << kProgram << ": " << path << ": cannot be written\n";
    return false;
  }
  return true;
}

int Backtest(const CommandOptions& given, files::FileSystem& file_system,
             const CommandStreams& streams) {
  // Without CARD and RESULTS, the data directory's own archive and results.
  CommandOptions options = given;
  if (int status = 0; !TakeRecordFiles(options, "backtest", file_system, streams.err, status)) {
    return status;
  }
  files::DataDirectory files(file_system, options.dir);
  // The backtest writes no record: each track's is read once.
  const tracks::TrackRecords tracks(files, tracks::TrackRecords::Reading::kOnce);
  cards::RefusalReport card_report(options.card);
  cards::RefusalReport results_report(options.results);
  // The results first: a race is predicted without the dogs they say were scratched.
  const cards::ResultRows rows = cards::ReadResultRows(options.results, results_report);
  std::vector<PredictedRace> predicted;
  std::set<std::string> card_races;
  long skipped = 0;
  std::optional<chances::Model> model;
  chances::CardTable chance_races;
  // Read before the card, so an unreadable model ends the command before any race is rated.
  if (!options.model.empty()) {
    try {
      model = chances::ReadModelFile(options.model);
    } catch (const chances::ModelFileError& error) {
      streams.err << kProgram << ": " << error.what() << '\n';
      return 1;
    }
  }
  cards::CardReading reading;
  reading.file_system = &file_system;
  const cards::CardRaceSink each_race = [&](const cards::CardRace& card) {
    if (!card_report.empty() || !card.race_columns) return;
    // Noted before the result is looked up or checked, so the later pass over the rows refuses
    // only results whose race the card lacks.
    card_races.insert(card.name);
    const auto row = rows.find(card.name);
    if (row == rows.end()) {
      ++skipped;
      return;
    }
    const std::vector<int> posts = cards::PostsOf(card.race);
    std::optional<cards::RaceResult> result =
        cards::CheckResult(card.name, row->second, posts, results_report);
    // The card reader refuses a race of one dog; the engine needs two.
    if (!result || !results_report.empty() || card.race.DogCount < 2) return;
    const race::Race runners = cards::WithoutScratched(card.race, result->scratched);
    const RatedRace rated = RateRace(card, runners, tracks);
    // Must come before the next line, which moves the result out.
    if (model) chance_races.Add(card, *result, runners, tracks, rated.scores);
    predicted.push_back({rated.advice, std::move(*result)});
  };
  const cards::CardSummary summary = cards::ReadCard(options.card, card_report, options.cp437_of,
                                                     cards::CardWork{each_race, {}, {}}, {}, reading);
  if (!summary.race_columns && summary.dogs > 0) {
    card_report.Add({0, "", "", "a card of dogs (no race column) has no race to backtest"});
  }
  // The card's refusals end the command first: after one the callback stops noting names, and good
  // results would then look as if they had no race.
  if (!card_report.empty()) {
    card_report.Write(streams.err);
    return 1;
  }
  for (const auto& [race, row] : rows) {
    if (!card_races.contains(race)) cards::RefuseRaceNotInCard(race, row, results_report);
  }
  if (!results_report.empty()) {
    results_report.Write(streams.err);
    return 1;
  }
  reports::Backtest backtest({.stake_impact = options.stake_impact});
  for (const PredictedRace& race : predicted) backtest.Add(race.advice, race.result);
  for (long i = 0; i < skipped; ++i) backtest.Skip();
  reports::BacktestFigures figures = backtest.Finish();
  if (model) {
    std::vector<chances::HeldOutRace> rated;
    try {
      // No folds (0) keeps the model as fitted and takes the races it did not see; the command
      // line otherwise admits 2 to 100, so the cast loses nothing.
      rated = options.folds > 0 ? chances::WalkForward(chance_races.races, *model,
                                                       static_cast<int>(options.folds))
                                : chances::UnseenRaces(chance_races.races, *model);
    } catch (const chances::FitError& error) {
      streams.err << kProgram << ": backtest: " << error.what() << '\n';
      return 1;
    }
    if (rated.empty()) {
      streams.err << kProgram << ": backtest: " << options.model
                  << " was fitted on every race with a result, so none is left to judge its "
                     "chances on; give --folds K to fit on the races before each part instead\n";
      return 1;
    }
    chances::ValueOptions value;
    value.edge = options.edge;
    figures.chances = {
        chances::ScoreChances(chance_races.races, rated, chance_races.markets, value),
        static_cast<int>(options.folds)};
  }
  // The chart goes first, so a chart that cannot be written leaves standard output empty.
  if (!options.svg.empty() && !WriteFile(options.svg, reports::BacktestSvg(figures), streams.err)) {
    return 1;
  }
  streams.out << (options.json ? reports::BacktestJson(figures) : reports::BacktestText(figures));
  streams.out.flush();
  return streams.out ? 0 : 1;
}

}  // namespace

int RunBacktest(const CommandOptions& options, files::FileSystem& file_system,
                const CommandStreams& streams) {
  return RunSayingRuntimeErrors(Backtest, options, file_system, streams);
}

}  // namespace commands
