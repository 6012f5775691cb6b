// What a dog is rated on when its chance is worked out: the seven category points the rating
// gives it, the final score, and signals of the card that the rating leaves unread. Each is a
// number per dog of a race; a dog without the lines a signal needs takes the race's worst value
// of it, so a missing line never looks better than a poor one.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "race/race.h"
#include "tracks/track_records.h"

namespace chances {

enum class Feature {
  AvgPoints,
  BestPoints,
  ClassPoints,
  GainPoints,
  WinPoints,
  PlacePoints,
  ShowPoints,
  FinalScore,
  OddsChance,
  BestRun,
  MeanRun,
  MeanFinish,
  RatedLines,
};
inline constexpr std::size_t kFeatureCount = 13;

// Which end of a feature is the good one, for a dog without the lines it needs.
enum class Better { Higher, Lower };

struct FeatureRow {
  Feature feature;
  std::string_view name;  // as --features and the model file write it
  std::string_view meaning;
  Better better;
};

// One row per feature, in the order of the enum.
inline constexpr std::array<FeatureRow, kFeatureCount> kFeatures = {{
    {Feature::AvgPoints, "avg_points", "the rating's Avg points", Better::Higher},
    {Feature::BestPoints, "best_points", "the rating's Best points", Better::Higher},
    {Feature::ClassPoints, "class_points", "the rating's Class points", Better::Higher},
    {Feature::GainPoints, "gain_points", "the rating's LenGn points", Better::Higher},
    {Feature::WinPoints, "win_points", "the rating's Win % points", Better::Higher},
    {Feature::PlacePoints, "place_points", "the rating's Plc % points", Better::Higher},
    {Feature::ShowPoints, "show_points", "the rating's Shw % points", Better::Higher},
    {Feature::FinalScore, "final_score", "the rating's final score", Better::Higher},
    {Feature::OddsChance, "odds_chance", "the mean chance its lines' odds gave it, 1 / (odds + 1)",
     Better::Higher},
    {Feature::BestRun, "best_run",
     "its best adjusted time, in percent of today's record inside it (behind it: below 0)",
     Better::Higher},
    {Feature::MeanRun, "mean_run", "its mean adjusted time, the same way", Better::Higher},
    {Feature::MeanFinish, "mean_finish", "its mean finishing position in its lines", Better::Lower},
    {Feature::RatedLines, "rated_lines", "how many of its lines are dated (rated)", Better::Higher},
}};

// Named sets of features for --features: the seven points, and the card's further signals.
struct FeatureGroup {
  std::string_view name;
  std::vector<Feature> features;
};
const std::vector<FeatureGroup>& FeatureGroups();

// What fit rates on unless told otherwise: the seven points and the further signals.
std::vector<Feature> DefaultFeatures();

const FeatureRow& RowOf(Feature feature);
// The feature of that name, or false.
bool FeatureNamed(std::string_view name, Feature& feature);

// A comma-separated list of feature and group names, in the order given. Throws
// std::invalid_argument naming what is wrong (an unknown name, one named twice, an empty list).
std::vector<Feature> ParseFeatureList(std::string_view list);
// The list written back, names joined by commas.
std::string FeatureListText(const std::vector<Feature>& features);

// Every feature of one dog, by the enum's order.
using DogFeatures = std::array<double, kFeatureCount>;

// The features of the race's dogs 1..DogCount, in slot order.
std::vector<DogFeatures> FeaturesOfRace(const race::Race& race, const tracks::TrackRecords& tracks);
// The same from the race's final scores, where the rating has worked them out already.
std::vector<DogFeatures> FeaturesOfRace(const race::Race& race, const tracks::TrackRecords& tracks,
                                        const handicap::DogScoreTable& scores);

}  // namespace chances
