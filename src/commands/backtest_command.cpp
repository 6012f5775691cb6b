#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "reports/backtest.h"
#include "reports/backtest_report.h"
#include "cards/card_reader.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "cards/results_reader.h"
#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "files/runtime_error.h"
#include "tracks/track_records.h"

namespace commands {
namespace {

struct PredictedRace {
  std::string name;
  reports::RaceAdvice advice;
};

// The slot of the dog at `post`.
int SlotOf(const Race& race, std::string_view post) {
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    if (race.Dogs[slot].Post.view() == post) return slot;
  }
  return 0;
}

// The slots of a box as the picks write it: "1 - 4 - 2".
std::vector<int> BoxSlots(const Race& race, std::string_view box) {
  std::vector<int> slots;
  constexpr std::string_view kBetween = " - ";
  while (true) {
    const std::size_t end = box.find(kBetween);
    slots.push_back(SlotOf(race, box.substr(0, end)));
    if (end == std::string_view::npos) break;
    box.remove_prefix(end + kBetween.size());
  }
  return slots;
}

reports::RaceAdvice AdviceOf(const Race& race, const TrackRecords& tracks) {
  const CategoryFigures figures = ComputeCategoryFigures(race, tracks);
  const DogScoreTable scores = ComputeFinalScores(race, figures.Dogs);
  const Ranking ranking = RankDogs(race, scores);
  const BetPicks picks = ChooseBets(race, ranking);
  reports::RaceAdvice advice;
  advice.dogs = race.DogCount;
  advice.top = SlotOf(race, ranking[1].Post.view());
  advice.margin = ranking[1].Score - ranking[2].Score;
  advice.keyed = picks.QuinielaKey != kNoBet;
  if (picks.QuinielaBox != kNoBet) advice.box = BoxSlots(race, picks.QuinielaBox);
  advice.trifecta_boxed = picks.TrifectaBox != kNoBet;
  return advice;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::ostream& err) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.flush();
  if (!file) {
    err << kProgram << ": " << path << ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace

int RunBacktest(const CommandOptions& options, files::FileSystem& file_system,
                const CommandStreams& streams) {
  files::DataDirectory files(file_system, options.dir);
  // The backtest writes no record: each track's is read once.
  const TrackRecords tracks(files, TrackRecords::Reading::kOnce);
  cards::RefusalReport card_report(options.card);
  std::vector<PredictedRace> predicted;
  cards::CardPosts posts;
  try {
    const cards::CardSummary summary =
        cards::ReadCard(options.card, card_report, options.cp437_of, [&](const cards::CardRace& card) {
          if (!card_report.empty() || !card.race_columns) return;
          const Race& race = card.race;
          std::vector<std::string>& race_posts = posts[card.name];
          for (int slot = 1; slot <= race.DogCount; ++slot) {
            race_posts.push_back(race.Dogs[slot].Post.str());
          }
          // The card reader refuses a race of one dog; the engine needs two.
          if (race.DogCount < 2) return;
          predicted.push_back({card.name, AdviceOf(race, tracks)});
        });
    if (!summary.race_columns && summary.dogs > 0) {
      card_report.Add({0, "", "", "a card of dogs (no race column) has no race to backtest"});
    }
  } catch (const files::RuntimeError& error) {
    streams.err << RuntimeErrorLine(error, options.dir) << '\n';
    return 1;
  }
  if (!card_report.empty()) {
    card_report.Write(streams.err);
    return 1;
  }
  cards::RefusalReport results_report(options.results);
  const std::map<std::string, cards::RaceResult> results =
      cards::ReadResults(options.results, posts, results_report);
  if (!results_report.empty()) {
    results_report.Write(streams.err);
    return 1;
  }
  reports::Backtest backtest;
  for (const PredictedRace& race : predicted) {
    const auto result = results.find(race.name);
    if (result == results.end()) {
      backtest.Skip();
    } else {
      backtest.Add(race.advice, result->second);
    }
  }
  const reports::BacktestFigures& figures = backtest.figures();
  if (!options.svg.empty() && !WriteFile(options.svg, reports::BacktestSvg(figures), streams.err)) {
    return 1;
  }
  streams.out << (options.json ? reports::BacktestJson(figures) : reports::BacktestText(figures));
  streams.out.flush();
  return streams.out ? 0 : 1;
}

}  // namespace commands
