// Predict, the main menu's " Predict " item: the category figures on one screen, the final
// scores and betting picks on a second, each held until Enter, then the offer to print the
// picks. The figures, scores and picks live only until it returns.
#pragma once

#include <string>

#include "handicap/category_figures.h"
#include "handicap/final_scores.h"

void Predict();

// The race header as the race info form holds it now, for the second screen and the printout.
std::string RaceHeaderLine();

void ShowCategoryFigures(const DogFigureTable& figures);
void ShowFinalScores(const std::string& header, const Ranking& ranking, const BetPicks& picks);
// Reads and ignores every key, extended ones whole, until Enter.
void WaitForEnter();
// Offered only when the printer is ready and has paper; a write that fails stops the printout
// with an alert.
void PrintPicks(const std::string& header, const Ranking& ranking, const BetPicks& picks);

// A figure as shown and printed: two decimals, rounded as printf rounds, right-aligned in
// `width`; a longer number takes more room.
std::string FigureText(double value, int width);
