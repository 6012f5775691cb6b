// The seven categories a dog is rated in: where the figures screen shows each one, and how its
// figure becomes points.
#pragma once

#include <array>
#include <string_view>

#include "handicap/category_figures.h"
#include "handicap/final_scores.h"

namespace handicap {

enum class Rating {
  Gain,           // on its own scale: gain x 5 when the gain exceeds 1.0
  Share,          // in proportion to the race's largest figure
  TimeBehind,     // 1 off per tenth of a second behind the race's smallest figure
  PercentBehind,  // 1 off per 10 points behind the race's largest figure; halved under 5 starts
};

struct Category {
  std::string_view label;
  int label_column;
  int value_column;  // the figure, width 6
  double DogFigures::*figure;
  double DogScore::*points;
  Rating rating;
  double weight;  // points per rating unit
};

inline constexpr int kFigureWidth = 6;

inline constexpr std::array<Category, 7> kCategories = {{
    {"Avg", 29, 28, &DogFigures::AvgTime, &DogScore::AvgPoints, Rating::TimeBehind, 20},
    {"Best", 36, 35, &DogFigures::BestTime, &DogScore::BestPoints, Rating::TimeBehind, 15},
    {"Class", 43, 42, &DogFigures::ClassRating, &DogScore::ClassPoints, Rating::Share, 10},
    {"LenGn", 50, 49, &DogFigures::PositionGain, &DogScore::GainPoints, Rating::Gain, 15},
    {"Win %", 57, 56, &DogFigures::WinPct, &DogScore::WinPoints, Rating::PercentBehind, 15},
    {"Plc %", 64, 63, &DogFigures::PlacePct, &DogScore::PlacePoints, Rating::PercentBehind, 15},
    {"Shw %", 71, 70, &DogFigures::ShowPct, &DogScore::ShowPoints, Rating::PercentBehind, 10},
}};

}  // namespace handicap
