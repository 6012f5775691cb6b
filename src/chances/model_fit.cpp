/*
 * Fits a whole model to a table of races. FitModel standardises the features, fits the first stage
 * on the races with a winner, then refits it once a fold to give each of those races log-strengths
 * from a fit without it. The second stage and then the discounts are fitted on these held-out
 * strengths, not on the full fit's. Held-out figures lie in one array over the table's dogs,
 * reached through first_dog(race) + j, with NaN where a dog has none; the later fits drop a race
 * when one of its strengths is not finite.
 */
#include "chances/model_fit.h"

#include <cmath>
#include <limits>
#include <string>

namespace chances {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

Stage StageOf(const LogitFit& fit, std::size_t races) {
  return {fit.coefficients, fit.standard_errors, static_cast<long>(races), fit.log_likelihood,
          fit.even_log_likelihood};
}

// The fewest races with which each fold's fit has kRacesPerCoefficient races a coefficient.
long RacesNeeded(std::size_t coefficients, int folds) {
  const long least = kRacesPerCoefficient * static_cast<long>(coefficients);
  // The largest fold takes races / folds rounded up, and the rest must still come to the least.
  // Were that 20, with 5 folds, 24 races would leave 24 - 5 = 19 and 25 would leave 20, so 25 are
  // needed.
  long races = least;
  while (races - (races + folds - 1) / folds < least) ++races;
  return races;
}

// The races with a winner and a field to choose it from: the ones fitted on.
std::vector<std::size_t> RacesWithAWinner(const RaceTable& table) {
  std::vector<std::size_t> races;
  for (std::size_t race = 0; race < table.races(); ++race) {
    if (table.finish(race).dogs[0] != Finish::kUnknown && table.dogs(race).size() >= 2) {
      races.push_back(race);
    }
  }
  return races;
}

// Mean and spread of each feature over the dogs of the races; a spread of 0 is left at 1, for
// the fit to refuse the feature by its name.
std::vector<FeatureScale> ScalesOver(const RaceTable& table, const std::vector<std::size_t>& races,
                                     const std::vector<Feature>& features) {
  std::vector<FeatureScale> scales;
  for (Feature feature : features) {
    const auto k = static_cast<std::size_t>(feature);
    double sum = 0, squares = 0;
    std::size_t dogs = 0;
    for (std::size_t race : races) {
      dogs += table.dogs(race).size();
      for (const DogFeatures& dog : table.dogs(race)) sum += dog[k];
    }
    // The deviations need the finished mean, hence a second pass. Values 1 and 3 give a mean of 2
    // and a spread of 1, the squares being divided by the number of dogs, not one less.
    const double mean = sum / static_cast<double>(dogs);
    for (std::size_t race : races) {
      for (const DogFeatures& dog : table.dogs(race)) squares += (dog[k] - mean) * (dog[k] - mean);
    }
    const double spread = std::sqrt(squares / static_cast<double>(dogs));
    scales.push_back({feature, mean, spread > 0 ? spread : 1});
  }
  return scales;
}

std::vector<std::string> NamesOf(const std::vector<Feature>& features) {
  std::vector<std::string> names;
  for (Feature feature : features) names.emplace_back(RowOf(feature).name);
  return names;
}

// One place of each race: the dogs not yet home, each with its log-strength, and which of them
// took the place. A field left with one dog tells nothing and is left out.
RaceSet PlaceRaces(const RaceTable& table, std::span<const double> log_strengths, int place) {
  RaceSet set(1);
  std::vector<double> inputs;
  for (std::size_t race = 0; race < table.races(); ++race) {
    const Finish& finish = table.finish(race);
    const std::size_t first = table.first_dog(race), field = table.dogs(race).size();
    bool known = true;
    for (int p = 0; p <= place; ++p) known = known && finish.dogs[p] != Finish::kUnknown;
    // With `place` dogs home, two must be left to choose between: for second place, where `place`
    // is 1, a field of at least 3.
    if (!known || field < static_cast<std::size_t>(place) + 2) continue;
    inputs.clear();
    std::size_t chosen = 0;
    bool finite = true;
    for (std::size_t j = 0; j < field; ++j) {
      bool home = false;
      for (int p = 0; p < place; ++p) home = home || finish.dogs[p] == static_cast<int>(j);
      if (home) continue;
      // The place taker's index among the dogs still running, not in the field: with dog 0 home
      // and dog 2 next, dogs 1, 2 and 3 are left and `chosen` is 1.
      if (finish.dogs[place] == static_cast<int>(j)) chosen = inputs.size();
      finite = finite && std::isfinite(log_strengths[first + j]);
      inputs.push_back(log_strengths[first + j]);
    }
    if (finite) set.AddRace(inputs, chosen);
  }
  return set;
}

const char* const kPlaceNames[] = {"winner", "second place", "third place"};

}  // namespace

std::optional<Stage> FitSecondStage(const RaceTable& table, std::span<const double> log_strengths,
                                    const LogitOptions& options) {
  RaceSet set(2);
  std::vector<double> inputs;
  for (std::size_t race = 0; race < table.races(); ++race) {
    const std::span<const double> chances = table.public_chances(race);
    const int winner = table.finish(race).dogs[0];
    if (chances.empty() || winner == Finish::kUnknown || chances.size() < 2) continue;
    inputs.clear();
    bool finite = true;
    for (std::size_t j = 0; j < chances.size(); ++j) {
      const double strength = log_strengths[table.first_dog(race) + j];
      finite = finite && std::isfinite(strength);
      // Two inputs a dog, in the order of kSecondStageInputs: the coefficients are later used by
      // place, c[0] on the strength and c[1] on the log of the public's chance.
      inputs.push_back(strength);
      inputs.push_back(std::log(chances[j]));
    }
    if (finite) set.AddRace(inputs, static_cast<std::size_t>(winner));
  }
  // Too few races is no failure here: the model goes on without a second stage. A fit that fails
  // does throw.
  if (static_cast<long>(set.races()) < kRacesPerCoefficient * 2) return std::nullopt;
  LogitOptions second = options;
  second.names.assign(std::begin(kSecondStageInputs), std::end(kSecondStageInputs));
  try {
    return StageOf(FitConditionalLogit(set, second), set.races());
  } catch (const FitError& error) {
    throw FitError(std::string("the second stage: ") + error.what());
  }
}

double PublicLogLikelihood(const RaceTable& table) {
  double value = 0;
  for (std::size_t race = 0; race < table.races(); ++race) {
    const std::span<const double> chances = table.public_chances(race);
    const int winner = table.finish(race).dogs[0];
    if (chances.size() < 2 || winner == Finish::kUnknown) continue;
    double total = 0;
    for (double chance : chances) total += chance;
    // Dividing by the sum makes the chances add up to 1: for two dogs at 0.6 each the winner
    // counts as 0.6 / 1.2, adding log 0.5.
    value += std::log(chances[static_cast<std::size_t>(winner)] / total);
  }
  return value;
}

Discounts FitDiscounts(const RaceTable& table, std::span<const double> log_strengths,
                       const LogitOptions& options, Discounts& errors) {
  Discounts discounts;
  for (int place = 1; place <= 2; ++place) {
    // The fitted coefficient multiplies the log-strength, so it acts as a power: at 0.5, strengths
    // of 4 to 1 count as 2 to 1 in the race for the place.
    const RaceSet set = PlaceRaces(table, log_strengths, place);
    if (static_cast<long>(set.races()) < kRacesPerCoefficient) {
      throw FitError(std::string("too few races with a known ") + kPlaceNames[place] + " (" +
                     std::to_string(set.races()) + ") to fit its discount; " +
                     std::to_string(kRacesPerCoefficient) + " are needed");
    }
    LogitOptions discount = options;
    // A ridge would draw the discount towards 0, where the dogs left are all equally likely.
    discount.ridge = 0;
    discount.names = {std::string("the ") + kPlaceNames[place] + "'s strength"};
    LogitFit fit;
    try {
      // A discount of 1 is the one at which the strengths count just as they are.
      fit = FitConditionalLogit(set, discount, std::vector<double>{1.0});
    } catch (const FitError& error) {
      throw FitError(std::string("the discount for ") + kPlaceNames[place] + ": " + error.what());
    }
    (place == 1 ? discounts.second : discounts.third) = fit.coefficients[0];
    (place == 1 ? errors.second : errors.third) = fit.standard_errors[0];
  }
  return discounts;
}

FittedModel FitModel(const RaceTable& table, const FitOptions& options) {
  const std::size_t width = options.features.size();
  const std::vector<std::size_t> used = RacesWithAWinner(table);
  const long needed = RacesNeeded(width, options.folds);
  if (static_cast<long>(used.size()) < needed) {
    throw FitError("too few races for " + std::to_string(width) +
                   " features: " + std::to_string(used.size()) + " with a winner, and " +
                   std::to_string(needed) + " are needed (" + std::to_string(kRacesPerCoefficient) +
                   " a feature in the fit of each of the " + std::to_string(options.folds) +
                   " folds)");
  }
  FittedModel fitted;
  Model& model = fitted.model;
  model.features = ScalesOver(table, used, options.features);
  model.ridge = options.ridge;
  model.folds = options.folds;

  RaceSet first(width);
  std::vector<double> inputs;
  for (std::size_t race : used) {
    inputs.clear();
    for (const DogFeatures& dog : table.dogs(race)) {
      for (const FeatureScale& scale : model.features) {
        // The same scaling as in FirstStageStrengths, so that the coefficients fitted here hold
        // there; each dog's inputs lie together in feature order.
        inputs.push_back((dog[static_cast<std::size_t>(scale.feature)] - scale.mean) /
                         scale.spread);
      }
    }
    first.AddRace(inputs, static_cast<std::size_t>(table.finish(race).dogs[0]));
  }
  LogitOptions logit;
  logit.ridge = options.ridge;
  logit.threads = options.threads;
  logit.names = NamesOf(options.features);
  const LogitFit full = FitConditionalLogit(first, logit);
  model.first = StageOf(full, used.size());

  // Fold f holds every folds-th race from the f-th on, so each fold spans the whole card.
  fitted.held_out.assign(table.dogs(), kNone);
  double held_out_value = 0, held_out_even = 0;
  for (int fold = 0; fold < options.folds; ++fold) {
    // These hold places in `used`, which are also race numbers in `first`, not in the table. With
    // 3 used races and 2 folds, fold 0 tests places 0 and 2 and trains on 1.
    std::vector<std::size_t> train, test;
    for (std::size_t k = 0; k < used.size(); ++k) {
      (static_cast<int>(k % static_cast<std::size_t>(options.folds)) == fold ? test : train)
          .push_back(k);
    }
    LogitFit fit;
    try {
      fit = FitConditionalLogit(first.Subset(train), logit, full.coefficients);
    } catch (const FitError& error) {
      throw FitError("the cross-validation's fold " + std::to_string(fold + 1) + " of " +
                     std::to_string(options.folds) + ": " + error.what());
    }
    const RaceSet scored = first.Subset(test);
    held_out_value += EvaluateLogLikelihood(scored, fit.coefficients, false, options.threads).value;
    held_out_even += EvenLogLikelihood(scored);
    const std::vector<double> strengths = LogStrengths(scored, fit.coefficients);
    for (std::size_t t = 0; t < test.size(); ++t) {
      // `test[t]` leads back through `used` to the table's race, while `scored` numbers its own
      // races from 0.
      const std::size_t race = used[test[t]];
      for (std::size_t j = 0; j < table.dogs(race).size(); ++j) {
        fitted.held_out[table.first_dog(race) + j] = strengths[scored.first_dog(t) + j];
      }
    }
  }
  model.pseudo_r2_cv = 1 - held_out_value / held_out_even;

  // Kept apart because the loop below overwrites held_out with the second stage's strengths.
  fitted.first_stage_held_out = fitted.held_out;
  // Fitted on held-out strengths, as the full fit's would look better on its own races than they
  // do on new ones and draw too much weight.
  model.second = FitSecondStage(table, fitted.first_stage_held_out, logit);
  if (model.second) {
    model.public_log_likelihood = PublicLogLikelihood(table);
    const std::vector<double>& c = model.second->coefficients;
    for (std::size_t race : used) {
      const std::span<const double> chances = table.public_chances(race);
      // A race without public chances gives an empty span and keeps its first-stage strengths, as
      // in ModelStrengths.
      for (std::size_t j = 0; j < chances.size(); ++j) {
        double& strength = fitted.held_out[table.first_dog(race) + j];
        strength = c[0] * strength + c[1] * std::log(chances[j]);
      }
    }
  }
  model.discounts = FitDiscounts(table, fitted.held_out, logit, model.discount_errors);
  // UnseenRaces goes by these names, so a race left out for want of a winner counts as unseen.
  for (std::size_t race : used) model.races.push_back(table.name(race));
  return fitted;
}

}  // namespace chances
