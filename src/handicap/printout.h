// The texts Predict shows and prints: the race header line, the pick lines, the figures, and
// the printout of the picks line by line, each line as the printer receives it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "handicap/final_scores.h"
#include "race/race.h"

namespace handicap {

// A figure as shown and printed: two decimals, rounded as printf rounds, right-aligned in
// `width`; a longer number takes more room.
std::string FigureText(double value, int width);
// The width of a final score.
inline constexpr int kScoreWidth = 7;

// " Date: 12/22/26  Time: E  ..." from the race header's date, time, race number, track,
// distance and grade.
std::string RaceHeaderLine(const race::RaceHeader& header);

struct PickLine {
  std::string_view label;
  std::string BetPicks::*pick;
};
inline constexpr PickLine kPickLines[] = {
    {"Quiniela Key: ", &BetPicks::QuinielaKey}, {"Perfecta Key: ", &BetPicks::PerfectaKey},
    {"Quiniela Box: ", &BetPicks::QuinielaBox}, {"Perfecta Box: ", &BetPicks::PerfectaBox},
    {"Trifecta Box: ", &BetPicks::TrifectaBox},
};
std::string PickText(const PickLine& line, const BetPicks& picks);

// The printout of the picks, every line ending in CR LF: the header line, the ranking of the
// race's dogs 1..DogCount and the five picks, with the blank lines between.
std::vector<std::string> PrintoutLines(const race::Race& race, const std::string& header,
                                       const Ranking& ranking, const BetPicks& picks);
// The lines one after another: the exact bytes Print Picks sends.
std::string PrintoutText(const race::Race& race, const std::string& header, const Ranking& ranking,
                         const BetPicks& picks);

}  // namespace handicap
