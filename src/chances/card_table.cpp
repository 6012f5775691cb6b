#include "chances/card_table.h"

#include <map>
#include <memory>
#include <vector>

#include "cards/card_reader.h"
#include "cards/results_reader.h"
#include "tracks/track_records.h"

namespace chances {
namespace {

// A batch's races rated on its reading thread, against track records read once into its own
// memory, and added to the whole table in card order.
class FeatureBatch : public cards::BatchWork {
 public:
  FeatureBatch(files::FileSystem& file_system, const std::string& dir, RaceTable& table,
               cards::CardPosts& posts)
      : files_(file_system, dir),
        tracks_(files_, TrackRecords::Reading::kOnce),
        table_(table),
        posts_(posts) {}

  void Race(const cards::CardRace& card) override {
    if (!card.race_columns) return;
    const ::Race& race = card.race;
    std::vector<std::string>& race_posts = names_.emplace_back();
    for (int slot = 1; slot <= race.DogCount; ++slot)
      race_posts.push_back(race.Dogs[slot].Post.str());
    batch_.Add(card.name, FeaturesOfRace(race, tracks_), Finish{});
  }
  void Deliver() override {
    for (std::size_t race = 0; race < batch_.races(); ++race) {
      posts_[batch_.name(race)] = std::move(names_[race]);
    }
    table_.Append(batch_);
    batch_ = RaceTable();
    names_.clear();
  }

 private:
  files::DataDirectory files_;
  TrackRecords tracks_;
  RaceTable& table_;
  cards::CardPosts& posts_;
  RaceTable batch_;
  std::vector<std::vector<std::string>> names_;
};

// The results' slots as places in the field.
Finish FinishOf(const cards::RaceResult& result) {
  Finish finish;
  const int slots[] = {result.first, result.second, result.third};
  for (int place = 0; place < 3; ++place) {
    finish.dogs[place] = slots[place] >= 1 ? slots[place] - 1 : Finish::kUnknown;
  }
  return finish;
}

}  // namespace

CardTable ReadCardTable(const CardFiles& files, files::FileSystem& file_system,
                        cards::RefusalReport& card_report, cards::RefusalReport& results_report) {
  RaceTable all;
  cards::CardPosts posts;
  cards::CardWork work;
  work.batch_work = [&] {
    return std::make_unique<FeatureBatch>(file_system, files.dir, all, posts);
  };
  const cards::CardSummary summary = cards::ReadCard(files.card, card_report, files.cp437_of, work);
  if (!summary.race_columns && summary.dogs > 0) {
    card_report.Add({0, "", "", "a card of dogs (no race column) has no race to fit on"});
  }
  CardTable table;
  if (!card_report.empty()) return table;
  const std::map<std::string, cards::RaceResult> results =
      cards::ReadResults(files.results, posts, results_report);
  if (!results_report.empty()) return table;
  std::vector<std::size_t> with_result;
  for (std::size_t race = 0; race < all.races(); ++race) {
    const auto result = results.find(all.name(race));
    if (result == results.end()) {
      ++table.without_result;
      continue;
    }
    all.set_finish(race, FinishOf(result->second));
    with_result.push_back(race);
  }
  table.races = all.Subset(with_result);
  return table;
}

}  // namespace chances
