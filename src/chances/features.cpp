/*
 * Turns a race card into one row of numbers per dog, and turns the names a user types into the
 * list of features to use. FeaturesOfRace copies the category points and final score out of the
 * rating's table, has SignalsOf read each dog's past lines, and only then fills the gaps, because
 * a missing signal takes its value from the other dogs of the race. Names go through
 * ParseFeatureList, which tries single features before groups. Positions in a row are the enum's
 * values, and the compile-time checks at the top hold the tables to that order.
 */
#include "chances/features.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "base/field_kinds.h"
#include "base/number_text.h"
#include "handicap/categories.h"

namespace chances {
namespace {

// The first seven features are the seven categories' points, in the categories' order.
constexpr bool PointsFollowTheCategories() {
  // FeaturesOfRace copies category k straight into feature k, so a reordered category would put
  // points under the wrong name without any error at run time. This check stops the build instead.
  constexpr std::string_view labels[] = {"Avg",   "Best",  "Class", "LenGn",
                                         "Win %", "Plc %", "Shw %"};
  for (std::size_t k = 0; k < handicap::kCategories.size(); ++k) {
    if (handicap::kCategories[k].label != labels[k] ||
        kFeatures[k].feature != static_cast<Feature>(k)) {
      return false;
    }
  }
  return true;
}
static_assert(PointsFollowTheCategories());

// RowOf indexes the table by the enum's value, so each row must sit at its own feature's number. A
// row left out leaves a zeroed one at the end, which fails here too.
constexpr bool RowsFollowTheEnum() {
  for (std::size_t k = 0; k < kFeatures.size(); ++k) {
    if (kFeatures[k].feature != static_cast<Feature>(k)) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnum());

// The signals a dog's lines give, each empty when no line gives it.
struct LineSignals {
  std::optional<double> odds_chance, best_run, mean_run, mean_finish;
  // A plain count: 0 is a real answer for a dog without dated lines, so it is not filled in from
  // the race.
  double rated_lines = 0;
};

// Empty rather than 0 for no lines, since 0 can be a true mean: a mean run of 0 is a dog level
// with the record.
std::optional<double> MeanOf(double sum, int count) {
  if (count == 0) return std::nullopt;
  return sum / count;
}

// Each signal keeps its own count, because a line may have a time but no odds, or the reverse, and
// must not dilute the mean it has no figure for.
LineSignals SignalsOf(const race::Race& race, const tracks::TrackRecords& tracks,
                      const race::DogEntry& dog) {
  LineSignals signals;
  double chance_sum = 0, run_sum = 0, finish_sum = 0;
  int chances = 0, runs = 0, finishes = 0;
  const double record = race.TrackRecordValue;
  for (const race::PPLine& row : dog.PP) {
    if (row.RaceDate == kBlankDate) continue;
    ++signals.rated_lines;
    const double odds = DecimalValue(row.Odds);
    if (odds > 0) {
      // Odds of 4 give 1 / 5 = 0.2.
      chance_sum += 1 / (odds + 1);
      ++chances;
    }
    const double adjusted = handicap::AdjustedTime(tracks, record, row);
    // The record is the divisor, so without one no line gives a run. With a record of 30.00, an
    // adjusted 29.70 gives 1 and 30.60 gives -2.
    if (adjusted > 0 && record > 0) {
      const double run = (record - adjusted) / record * 100;
      run_sum += run;
      ++runs;
      // The first run is taken whatever its sign; starting from 0 would hide a dog whose runs are
      // all behind the record.
      if (!signals.best_run || run > *signals.best_run) signals.best_run = run;
    }
    const std::int32_t finish = IntegerValue(row.FinishPosition);
    if (finish >= 1) {
      finish_sum += finish;
      ++finishes;
    }
  }
  signals.odds_chance = MeanOf(chance_sum, chances);
  signals.mean_run = MeanOf(run_sum, runs);
  signals.mean_finish = MeanOf(finish_sum, finishes);
  return signals;
}

}  // namespace

const std::vector<FeatureGroup>& FeatureGroups() {
  // FinalScore is in neither group, so it is used only when named. The groups must not overlap, as
  // DefaultFeatures joins them without looking for repeats.
  static const std::vector<FeatureGroup> groups = {
      {"points",
       {Feature::AvgPoints, Feature::BestPoints, Feature::ClassPoints, Feature::GainPoints,
        Feature::WinPoints, Feature::PlacePoints, Feature::ShowPoints}},
      {"signals",
       {Feature::OddsChance, Feature::BestRun, Feature::MeanRun, Feature::MeanFinish,
        Feature::RatedLines}},
  };
  return groups;
}

std::vector<Feature> DefaultFeatures() {
  std::vector<Feature> features;
  for (const FeatureGroup& group : FeatureGroups()) {
    features.insert(features.end(), group.features.begin(), group.features.end());
  }
  return features;
}

const FeatureRow& RowOf(Feature feature) { return kFeatures[static_cast<std::size_t>(feature)]; }

bool FeatureNamed(std::string_view name, Feature& feature) {
  for (const FeatureRow& row : kFeatures) {
    if (row.name == name) {
      feature = row.feature;
      return true;
    }
  }
  return false;
}

std::vector<Feature> ParseFeatureList(std::string_view list) {
  std::vector<Feature> features;
  auto add = [&](Feature feature) {
    // Groups pass through here member by member, so "best_run,signals" is refused as well.
    if (std::find(features.begin(), features.end(), feature) != features.end()) {
      throw std::invalid_argument(std::string(RowOf(feature).name) + " is named twice");
    }
    features.push_back(feature);
  };
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (name.empty()) throw std::invalid_argument("an empty name in the list");
    Feature feature;
    if (FeatureNamed(name, feature)) {
      add(feature);
      continue;
    }
    const auto& groups = FeatureGroups();
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [&](const FeatureGroup& g) { return g.name == name; });
    if (group == groups.end()) {
      std::string known;
      for (const FeatureRow& row : kFeatures)
        known += std::string(known.empty() ? "" : ", ") + std::string(row.name);
      for (const FeatureGroup& g : groups) known += ", " + std::string(g.name);
      throw std::invalid_argument("no feature is called '" + std::string(name) + "' (" + known +
                                  ")");
    }
    for (Feature member : group->features) add(member);
  }
  if (features.empty()) throw std::invalid_argument("the list names no feature");
  return features;
}

std::string FeatureListText(const std::vector<Feature>& features) {
  std::string text;
  for (Feature feature : features) {
    if (!text.empty()) text += ',';
    text += RowOf(feature).name;
  }
  return text;
}

std::vector<DogFeatures> FeaturesOfRace(const race::Race& race,
                                        const tracks::TrackRecords& tracks) {
  const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(race, tracks);
  return FeaturesOfRace(race, tracks, handicap::ComputeFinalScores(race, figures.Dogs));
}

std::vector<DogFeatures> FeaturesOfRace(const race::Race& race, const tracks::TrackRecords& tracks,
                                        const handicap::DogScoreTable& scores) {
  // Slots count from 1 and the result from 0, so slot 1 is dogs[0]; signals is filled in the same
  // order and shares that index.
  std::vector<DogFeatures> dogs(static_cast<std::size_t>(std::max<int>(race.DogCount, 0)));
  std::vector<LineSignals> signals;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    DogFeatures& dog = dogs[slot - 1];
    for (std::size_t k = 0; k < handicap::kCategories.size(); ++k)
      dog[k] = scores[slot].*handicap::kCategories[k].points;
    dog[static_cast<std::size_t>(Feature::FinalScore)] = scores[slot].FinalScore;
    signals.push_back(SignalsOf(race, tracks, race.Dogs[slot]));
    dog[static_cast<std::size_t>(Feature::RatedLines)] = signals.back().rated_lines;
  }
  // A signal missing for a dog is the race's worst of those that have it (0 when none has).
  const struct {
    Feature feature;
    std::optional<double> LineSignals::*signal;
  } optional_signals[] = {{Feature::OddsChance, &LineSignals::odds_chance},
                          {Feature::BestRun, &LineSignals::best_run},
                          {Feature::MeanRun, &LineSignals::mean_run},
                          {Feature::MeanFinish, &LineSignals::mean_finish}};
  for (const auto& [feature, signal] : optional_signals) {
    const bool higher = RowOf(feature).better == Better::Higher;
    std::optional<double> worst;
    for (const LineSignals& dog : signals) {
      const std::optional<double>& value = dog.*signal;
      // Worst is the lowest value where higher is better, else the highest: mean finishes of 2.5
      // and 4.0 give a dog without one 4.0.
      if (value && (!worst || (higher ? *value < *worst : *value > *worst))) worst = value;
    }
    for (std::size_t d = 0; d < dogs.size(); ++d) {
      dogs[d][static_cast<std::size_t>(feature)] = (signals[d].*signal).value_or(worst.value_or(0));
    }
  }
  return dogs;
}

}  // namespace chances
