// The second stage of Predict: every category figure rated against the race's best value in
// that category, the points added into a final score, the dogs ranked by it, and the betting
// picks chosen from the ranking.
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"
#include "handicap/category_figures.h"
#include "race/race.h"
#include "race/slot_array.h"

namespace handicap {

struct DogScore {
  double GainPoints = 0;   // "LenGn", no upper limit
  double ClassPoints = 0;  // "Class", up to 100
  double BestPoints = 0;   // "Best", up to 150
  double AvgPoints = 0;    // "Avg", up to 200
  double WinPoints = 0;    // "Win %", up to 150
  double PlacePoints = 0;  // "Plc %", up to 150
  double ShowPoints = 0;   // "Shw %", up to 100
  double FinalScore = 0;
};

using DogScoreTable = race::SlotArray<DogScore>;

struct RankEntry {
  Text<2> Post;
  Text<17> Name;
  double Score = 0;
};

// Places 1..DogCount, best score first.
using Ranking = race::SlotArray<RankEntry>;

struct BetPicks {
  std::string QuinielaKey;
  std::string PerfectaKey;
  std::string QuinielaBox;
  std::string PerfectaBox;
  std::string TrifectaBox;
};

inline constexpr std::string_view kNoBet = "No Bet";

// Scores of the race's dogs 1..DogCount.
DogScoreTable ComputeFinalScores(const race::Race& race, const DogFigureTable& figures);
// The race's posts and names of slots 1..DogCount with their scores, in descending order of
// score; equal scores keep slot order.
Ranking RankDogs(const race::Race& race, const DogScoreTable& scores);
// The top dog is keyed when it leads the second by 25 points or more; the top four (or as many
// as run) are boxed when the last of them is within 150 points of the first.
BetPicks ChooseBets(const race::Race& race, const Ranking& ranking);

}  // namespace handicap
