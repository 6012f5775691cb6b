// Predict, the main menu's " Predict " item: the category figures on one screen, the final
// scores and betting picks on a second, each held until Enter, then the offer to print the
// picks. The figures, scores and picks live only until it returns.
#pragma once

#include <string>

#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "race/race.h"
#include "race/run_flags.h"
#include "tracks/track_records.h"

// Sets the flags' PPLinesEvaluated to the number of past-performance lines rated, before the
// first screen.
void Predict(const race::Race& race, const tracks::TrackRecords& tracks, race::RunFlags& flags);

void ShowCategoryFigures(const race::Race& race, const handicap::DogFigureTable& figures);
void ShowFinalScores(const race::Race& race, const std::string& header,
                     const handicap::Ranking& ranking, const handicap::BetPicks& picks);
// Reads and ignores every key until Enter.
void WaitForEnter();
// Offered only when the printer is ready and has paper; a write that fails stops the printout
// with an alert.
void PrintPicks(const race::Race& race, const std::string& header, const handicap::Ranking& ranking,
                const handicap::BetPicks& picks);
