// What the public knows of a dog. It reads the card as a careful reader would: each run the
// card's times show is the ability plus a run's noise and the day's going, and the abilities
// spread as all dogs' do. Its estimate is that reader's plus a misjudgement of its own, whose
// size it knows, so it bets on what its estimate truly says of the dog: a dog holding the share
// s of the win pool wins with the chance s.
#pragma once

#include "simulate/random_source.h"
#include "simulate/win_chances.h"

namespace simulate {

// The runs of one dog that the card shows, read back from their times.
struct CardRuns {
  int count = 0;
  double sum = 0;
  void Add(double run) {
    ++count;
    sum += run;
  }
};

// A normal belief about an ability.
struct AbilityBelief {
  double mean = 0;
  double variance = 1;
};

// The careful reader's belief from the card's runs alone.
AbilityBelief CardBelief(const CardRuns& runs);

// What an estimate of the card reader's, misjudged by `misjudgement` (a draw of spread `noise`),
// tells of the ability.
AbilityBelief PublicBelief(const CardRuns& runs, double noise, double misjudgement);

// Today's run as the belief expects it: a spread of both the run's noise and what is not known
// of the ability.
RunBelief TodaysRun(const AbilityBelief& belief);

}  // namespace simulate
