#include "chances/card_table.h"

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cards/card_reader.h"
#include "cards/results_reader.h"
#include "tracks/track_records.h"

namespace chances {
namespace {

// Where a place of the result lies in the field of runners; a dead heat in it, or before it,
// leaves it and the places after it unknown, as the fit takes one dog a place.
Finish FinishOf(const cards::Finish& result, const Race& runners) {
  Finish finish;
  for (int place = 0; place < 3; ++place) {
    if (result[place].count != 1) break;
    for (int slot = 1; slot <= runners.DogCount; ++slot) {
      if (cards::PostNumber(runners.Dogs[slot].Post) == result[place].posts[0]) {
        finish.dogs[place] = slot - 1;
      }
    }
    if (finish.dogs[place] == Finish::kUnknown) break;
  }
  return finish;
}

// The public's chance of each runner, 1 / (odds + 1) from the card's odds; NaN where the card
// gives none.
std::vector<double> PublicChancesOf(const cards::CardRace& card, const Race& runners) {
  std::vector<double> chances;
  for (int slot = 1; slot <= runners.DogCount; ++slot) {
    double chance = std::numeric_limits<double>::quiet_NaN();
    for (int at = 1; at <= card.race.DogCount; ++at) {
      if (card.race.Dogs[at].Post == runners.Dogs[slot].Post && card.odds[at] > 0) {
        chance = 1 / (card.odds[at] / 100.0 + 1);
      }
    }
    chances.push_back(chance);
  }
  return chances;
}

// A batch's races checked against their results and rated on its reading thread (the dogs
// scratched after the card was written left out first, as the race was run), against track
// records read once into its own memory; added to the whole table in card order, with the
// refusals of its results.
class FeatureBatch : public cards::BatchWork {
 public:
  struct Whole {
    RaceTable& table;
    long& without_result;
    std::set<std::string>& card_races;
    cards::RefusalReport& results_report;
  };

  FeatureBatch(files::FileSystem& file_system, const CardFiles& files,
               const cards::ResultRows& rows, Whole whole)
      : files_(file_system, files.dir),
        tracks_(files_, TrackRecords::Reading::kOnce),
        rows_(rows),
        whole_(whole),
        results_(files.results),
        report_(results_) {}

  void Race(const cards::CardRace& card) override {
    if (!card.race_columns) return;
    names_.push_back(card.name);
    const auto row = rows_.find(card.name);
    if (row == rows_.end()) {
      ++without_result_;
      return;
    }
    const std::vector<int> posts = cards::PostsOf(card.race);
    const std::optional<cards::RaceResult> result =
        cards::CheckResult(card.name, row->second, posts, report_);
    if (!result) return;
    const ::Race runners = cards::WithoutScratched(card.race, result->scratched);
    batch_.Add(card.name, FeaturesOfRace(runners, tracks_), FinishOf(result->finish, runners),
               PublicChancesOf(card, runners));
  }
  void Deliver() override {
    whole_.table.Append(batch_);
    whole_.without_result += without_result_;
    whole_.card_races.insert(names_.begin(), names_.end());
    whole_.results_report.Merge(report_);
    batch_ = RaceTable();
    without_result_ = 0;
    names_.clear();
    report_ = cards::RefusalReport(results_);
  }

 private:
  files::DataDirectory files_;
  TrackRecords tracks_;
  const cards::ResultRows& rows_;
  Whole whole_;
  std::string results_;
  RaceTable batch_;
  long without_result_ = 0;
  std::vector<std::string> names_;
  cards::RefusalReport report_;
};

}  // namespace

CardTable ReadCardTable(const CardFiles& files, files::FileSystem& file_system,
                        cards::RefusalReport& card_report, cards::RefusalReport& results_report) {
  // The results first: a race is rated without the dogs they say were scratched.
  const cards::ResultRows rows = cards::ReadResultRows(files.results, results_report);
  CardTable table;
  std::set<std::string> card_races;
  cards::CardWork work;
  work.batch_work = [&] {
    return std::make_unique<FeatureBatch>(
        file_system, files, rows,
        FeatureBatch::Whole{table.races, table.without_result, card_races, results_report});
  };
  cards::CardReading reading;
  reading.file_system = &file_system;
  const cards::CardSummary summary =
      cards::ReadCard(files.card, card_report, files.cp437_of, work, {}, reading);
  if (!summary.race_columns && summary.dogs > 0) {
    card_report.Add({0, "", "", "a card of dogs (no race column) has no race to fit on"});
  }
  for (const auto& [race, row] : rows) {
    if (!card_races.contains(race)) cards::RefuseRaceNotInCard(race, row, results_report);
  }
  if (!card_report.empty() || !results_report.empty()) return CardTable();
  return table;
}

}  // namespace chances
