/*
 * Pairs races with win chances from models fitted without them. UnseenRaces takes a finished model
 * and skips the races whose names it records; WalkForward refits the recipe on a growing run of
 * earlier races and rates the next part with each fit. Both hand each race to Rated, which stores
 * the model's discounts beside the chances.
 */
#include "chances/held_out.h"

#include <numeric>
#include <string>
#include <unordered_set>

#include "chances/conditional_logit.h"
#include "chances/model_fit.h"

namespace chances {
namespace {

HeldOutRace Rated(const RaceTable& table, std::size_t race, const Model& model) {
  return {race, WinChances(model, table.dogs(race), table.public_chances(race)), model.discounts};
}

}  // namespace

std::vector<HeldOutRace> UnseenRaces(const RaceTable& table, const Model& model) {
  const std::unordered_set<std::string> seen(model.races.begin(), model.races.end());
  std::vector<HeldOutRace> rated;
  for (std::size_t race = 0; race < table.races(); ++race) {
    if (!seen.contains(table.name(race))) rated.push_back(Rated(table, race, model));
  }
  return rated;
}

std::vector<HeldOutRace> WalkForward(const RaceTable& table, const Model& recipe, int parts,
                                     unsigned threads) {
  FitOptions options;
  options.features.clear();
  for (const FeatureScale& scale : recipe.features) options.features.push_back(scale.feature);
  options.ridge = recipe.ridge;
  options.folds = recipe.folds;
  options.threads = threads;
  const std::size_t races = table.races();
  // Cuts by whole-number division, multiplying first: 10 races in 3 parts start at 0, 3 and 6, and
  // start_of(3) gives 10, the end of the last part.
  const auto start_of = [&](int part) { return races * static_cast<std::size_t>(part) / parts; };
  std::vector<HeldOutRace> rated;
  for (int part = 1; part < parts; ++part) {
    // Races 0 up to the part's first, so the fit sees nothing from the part it rates.
    std::vector<std::size_t> before(start_of(part));
    std::iota(before.begin(), before.end(), std::size_t{0});
    Model model;
    try {
      model = FitModel(table.Subset(before), options).model;
    } catch (const FitError& error) {
      throw FitError("the walk-forward's fit for part " + std::to_string(part + 1) + " of " +
                     std::to_string(parts) + ", on the " + std::to_string(before.size()) +
                     " races before it: " + error.what());
    }
    for (std::size_t race = start_of(part); race < start_of(part + 1); ++race) {
      rated.push_back(Rated(table, race, model));
    }
  }
  return rated;
}

}  // namespace chances
