/*
 * Joins a card to its results file and rates the races that have a result. ReadCardTable reads the
 * result rows first and hands the card to FeatureBatch objects, whose Race method fills a private
 * table and whose Deliver method appends it to the shared one. The free functions translate a
 * result from posts into places in the field. Dogs in a race are counted from 1, while the vectors
 * and Finish count from 0, hence the slot - 1. A refusal in either report leaves the caller with
 * an empty table.
 */
#include "chances/card_table.h"

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "handicap/category_figures.h"

namespace chances {
namespace {

// A batch's races checked against their results and rated on its reading thread (the dogs
// scratched after the card was written left out first, as the race was run), against track
// records read once into its own memory; added to the whole table in card order, with the
// refusals of its results.
class FeatureBatch : public cards::BatchWork {
 public:
  struct Whole {
    CardTable& table;
    std::set<std::string>& card_races;
    cards::RefusalReport& results_report;
  };

  FeatureBatch(files::FileSystem& file_system, const CardFiles& files,
               const cards::ResultRows& rows, Whole whole)
      : files_(file_system, files.dir),
        tracks_(files_, tracks::TrackRecords::Reading::kOnce),
        rows_(rows),
        whole_(whole),
        results_(files.results),
        report_(results_) {}

  void Race(const cards::CardRace& card) override {
    if (!card.race_columns) return;
    // Noted before the row is looked up or checked, so a race whose result is refused still counts
    // as in the card and is not refused again as absent from it.
    names_.push_back(card.name);
    const auto row = rows_.find(card.name);
    if (row == rows_.end()) {
      ++batch_.without_result;
      return;
    }
    const std::vector<int> posts = cards::PostsOf(card.race);
    const std::optional<cards::RaceResult> result =
        cards::CheckResult(card.name, row->second, posts, report_);
    if (!result) return;
    const race::Race runners = cards::WithoutScratched(card.race, result->scratched);
    const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(runners, tracks_);
    batch_.Add(card, *result, runners, tracks_,
               handicap::ComputeFinalScores(runners, figures.Dogs));
  }
  // The shared table, names and report are written only here; Race touches just the batch's own
  // members. Those are then emptied for further races, while tracks_ stays and keeps its records.
  void Deliver() override {
    whole_.table.Append(batch_);
    whole_.card_races.insert(names_.begin(), names_.end());
    whole_.results_report.Merge(report_);
    batch_ = CardTable();
    names_.clear();
    report_ = cards::RefusalReport(results_);
  }

 private:
  files::DataDirectory files_;
  tracks::TrackRecords tracks_;
  const cards::ResultRows& rows_;
  Whole whole_;
  std::string results_;
  CardTable batch_;
  std::vector<std::string> names_;
  cards::RefusalReport report_;
};

}  // namespace

// With post 3 scratched from posts 1 to 4, post 4 sits in slot 3 and is stored as 2. The loop
// stops at the first place that does not hold exactly one dog or whose post is not among the
// runners.
Finish FinishOf(const cards::Finish& result, const race::Race& runners) {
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

// Dogs are matched by post, as slots shift once a scratched dog is left out. The card holds odds
// in hundredths, so 250 becomes 2.5.
std::vector<double> OddsOf(const cards::CardRace& card, const race::Race& runners) {
  std::vector<double> odds;
  for (int slot = 1; slot <= runners.DogCount; ++slot) {
    double value = std::numeric_limits<double>::quiet_NaN();
    for (int at = 1; at <= card.race.DogCount; ++at) {
      if (card.race.Dogs[at].Post == runners.Dogs[slot].Post && card.odds[at] > 0) {
        value = card.odds[at] / 100.0;
      }
    }
    odds.push_back(value);
  }
  return odds;
}

// Odds of 2.5 give 1 / 3.5, about 0.286. The chances are not scaled to add up to 1.
std::vector<double> PublicChancesOf(std::span<const double> odds) {
  std::vector<double> chances;
  for (const double value : odds) chances.push_back(1 / (value + 1));
  return chances;
}

// A pay-off of 7.40 returns 3.70 a unit. In a dead heat for first, payoffs[k] belongs to
// winning[k], so each winner gets its own figure.
std::vector<double> WinReturnsOf(const cards::RaceResult& result, const race::Race& runners) {
  const std::vector<double>& payoffs = result.payoffs[static_cast<std::size_t>(cards::Payoff::Win)];
  if (payoffs.empty()) return {};
  const std::vector<cards::Ticket> winning =
      cards::WinningTickets(result.finish, cards::Payoff::Win);
  std::vector<double> returns(static_cast<std::size_t>(runners.DogCount), 0.0);
  for (std::size_t k = 0; k < winning.size() && k < payoffs.size(); ++k) {
    for (int slot = 1; slot <= runners.DogCount; ++slot) {
      if (cards::PostNumber(runners.Dogs[slot].Post) == winning[k].posts[0]) {
        returns[slot - 1] = payoffs[k] / 2;
      }
    }
  }
  return returns;
}

// One race and one market go in together, so the same index finds both; Append keeps them in step
// too.
void CardTable::Add(const cards::CardRace& card, const cards::RaceResult& result,
                    const race::Race& runners, const tracks::TrackRecords& tracks,
                    const handicap::DogScoreTable& scores) {
  const std::vector<double> odds = OddsOf(card, runners);
  races.Add(card.name, FeaturesOfRace(runners, tracks, scores), FinishOf(result.finish, runners),
            PublicChancesOf(odds));
  markets.push_back({odds, WinReturnsOf(result, runners)});
}

void CardTable::Append(const CardTable& other) {
  races.Append(other.races);
  markets.insert(markets.end(), other.markets.begin(), other.markets.end());
  without_result += other.without_result;
}

CardTable ReadCardTable(const CardFiles& files, files::FileSystem& file_system,
                        cards::RefusalReport& card_report, cards::RefusalReport& results_report) {
  // The results first: a race is rated without the dogs they say were scratched.
  const cards::ResultRows rows = cards::ReadResultRows(files.results, results_report);
  CardTable table;
  std::set<std::string> card_races;
  cards::CardWork work;
  // The batches hold references to rows, table and card_races, so these locals must outlive them.
  work.batch_work = [&] {
    return std::make_unique<FeatureBatch>(file_system, files, rows,
                                          FeatureBatch::Whole{table, card_races, results_report});
  };
  cards::CardReading reading;
  reading.file_system = &file_system;
  const cards::CardSummary summary =
      cards::ReadCard(files.card, card_report, files.cp437_of, work, {}, reading);
  if (!summary.race_columns && summary.dogs > 0) {
    card_report.Add({0, "", "", "a card of dogs (no race column) has no race to fit on"});
  }
  // Must wait until the card is read, when card_races is complete.
  for (const auto& [race, row] : rows) {
    if (!card_races.contains(race)) cards::RefuseRaceNotInCard(race, row, results_report);
  }
  if (!card_report.empty() || !results_report.empty()) return CardTable();
  return table;
}

}  // namespace chances
