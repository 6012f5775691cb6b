#include "handicap/final_scores.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "handicap/categories.h"

namespace handicap {

namespace {

constexpr int kExperiencedStarts = 5;
constexpr double kNoClass = 0.01;  // keeps the class share defined when no dog earned points
constexpr double kKeyMargin = 25;
constexpr double kBoxSpread = 150;
constexpr int kBoxedPlaces = 4;

// The figure a dog is rated on: the percentages of a dog with few starts count half.
double RatedFigure(const Category& category, const DogFigures& dog) {
  const double figure = dog.*category.figure;
  if (category.rating == Rating::PercentBehind && dog.StartsCount < kExperiencedStarts) {
    return figure / 2;
  }
  return figure;
}

// The race's best value in the category over every dog (TopAvgTime, TopBestTime, TopClass,
// TopWinPct, TopPlacePct, TopShowPct); only a strictly better value replaces the start value.
double Reference(const Category& category, const DogFigureTable& figures, int dog_count) {
  switch (category.rating) {
    case Rating::Gain:
      return 0;
    case Rating::TimeBehind: {
      double smallest = kNoTime;
      for (int slot = 1; slot <= dog_count; ++slot) {
        smallest = std::min(smallest, RatedFigure(category, figures[slot]));
      }
      return smallest;
    }
    case Rating::Share:
    case Rating::PercentBehind: {
      double largest = 0;
      for (int slot = 1; slot <= dog_count; ++slot) {
        largest = std::max(largest, RatedFigure(category, figures[slot]));
      }
      if (category.rating == Rating::Share && largest == 0) return kNoClass;
      return largest;
    }
  }
  return 0;
}

// The race's best earns a rating of 10.
double RatingOf(Rating rating, double rated, double reference) {
  switch (rating) {
    case Rating::Gain:
      return rated > 1.0 ? rated * 5 : 0;
    case Rating::Share:
      return (rated / reference) * 10;
    case Rating::TimeBehind:
      return (rated - reference) * (-10) + 10;
    case Rating::PercentBehind:
      return (rated - reference) / 10 + 10;
  }
  return 0;
}

}  // namespace

DogScoreTable ComputeFinalScores(const race::Race& race, const DogFigureTable& figures) {
  DogScoreTable scores;
  // Category by category: a reference is complete before any dog is rated against it.
  for (const Category& category : kCategories) {
    const double reference = Reference(category, figures, race.DogCount);
    for (int slot = 1; slot <= race.DogCount; ++slot) {
      const double rating =
          RatingOf(category.rating, RatedFigure(category, figures[slot]), reference);
      scores[slot].*category.points = std::max(rating * category.weight, 0.0);
    }
  }
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    DogScore& score = scores[slot];
    score.FinalScore = score.GainPoints + score.ClassPoints + score.BestPoints + score.AvgPoints +
                       score.WinPoints + score.PlacePoints + score.ShowPoints;
  }
  return scores;
}

Ranking RankDogs(const race::Race& race, const DogScoreTable& scores) {
  Ranking ranking;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    const race::DogEntry& dog = race.Dogs[slot];
    ranking[slot] = {dog.Post, dog.Name, scores[slot].FinalScore};
  }
  // Only a strictly greater score moves up, so equal scores keep slot order.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int place = 2; place <= race.DogCount; ++place) {
      if (ranking[place].Score > ranking[place - 1].Score) {
        std::swap(ranking[place], ranking[place - 1]);
        exchanged = true;
      }
    }
  }
  return ranking;
}

BetPicks ChooseBets(const race::Race& race, const Ranking& ranking) {
  assert(race.DogCount >= 2 && race.DogCount <= race::kDogSlots);
  BetPicks picks;
  const std::string top(ranking[1].Post.view());

  if (ranking[1].Score - ranking[2].Score >= kKeyMargin) {
    picks.QuinielaKey = top + " /ALL";
    picks.PerfectaKey = top + " /ALL   " + "ALL /" + top;
  } else {
    picks.QuinielaKey = picks.PerfectaKey = kNoBet;
  }

  // A race of two or three dogs boxes the dogs it has.
  const int boxed = std::min<int>(race.DogCount, kBoxedPlaces);
  if (ranking[1].Score - ranking[boxed].Score > kBoxSpread) {
    picks.QuinielaBox = picks.PerfectaBox = picks.TrifectaBox = kNoBet;
  } else {
    std::string box = top;
    for (int place = 2; place <= boxed; ++place) box += " - " + ranking[place].Post.str();
    picks.QuinielaBox = picks.PerfectaBox = box;
    picks.TrifectaBox = boxed >= 3 ? box : std::string(kNoBet);
  }
  return picks;
}

}  // namespace handicap
