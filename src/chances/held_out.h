// Chances a race is given by a model that did not see it, so that a model is judged only on
// races it was not fitted on: the races a model file says it was not fitted on, or a
// walk-forward, in which each part of the card is rated by a model fitted on the parts before.
#pragma once

#include <cstddef>
#include <vector>

#include "chances/harville.h"
#include "chances/model.h"
#include "chances/race_table.h"

namespace chances {

// One race's win chances by a model fitted without it, and that model's discounts.
struct HeldOutRace {
  std::size_t race = 0;     // its place in the table
  std::vector<double> win;  // the field's, with the public's chances where the race has them
  Discounts discounts;
};

// The table's races that `model` was not fitted on (by the names it records), in table order.
std::vector<HeldOutRace> UnseenRaces(const RaceTable& table, const Model& model);

// The table's races in order cut into `parts` parts of as near the same size as can be; each
// part after the first rated by a model fitted as `recipe` was (its features, ridge and folds)
// on all the parts before it. Throws FitError naming the part whose fit failed.
std::vector<HeldOutRace> WalkForward(const RaceTable& table, const Model& recipe, int parts,
                                     unsigned threads = 0);

}  // namespace chances
