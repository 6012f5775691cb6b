// A race of a card rated as predict rates it, for the commands that judge the advice against
// results: the advice by posts, as the backtest counts it, and the picks as the printout names
// them.
#pragma once

#include "cards/card_reader.h"
#include "handicap/final_scores.h"
#include "race/race.h"
#include "reports/backtest.h"
#include "tracks/track_records.h"

namespace commands {

struct RatedRace {
  reports::RaceAdvice advice;
  handicap::BetPicks picks;
  handicap::DogScoreTable scores;  // the runners' final scores, which the chances read too
};

// `runners` is the card's race without the dogs its result says were scratched; the card's odds
// go with each runner by its post.
RatedRace RateRace(const cards::CardRace& card, const race::Race& runners,
                   const tracks::TrackRecords& tracks);

}  // namespace commands
