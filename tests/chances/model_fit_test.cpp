// The whole fit on races of a known truth held as card features: the standardisation undone in
// the chances, the cross-validation, the second stage and the discounts found again, and the
// causes a fit is refused for.
#include "chances/model_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "refusal.h"
#include "synthetic_races.h"

namespace {

using chances::DogFeatures;
using chances::Feature;
using chances::FitError;
using chances::RaceTable;
using chances_testing::SyntheticRace;

constexpr std::array<double, 2> kTruth = {0.8, -0.5};
const chances::Discounts kDiscounts = {0.8, 0.6};

// The truth's two inputs as two features on scales of their own (as points and finishes are).
DogFeatures FeaturesOf(const std::array<double, 2>& inputs) {
  DogFeatures dog{};
  dog[static_cast<std::size_t>(Feature::AvgPoints)] = 100 + 40 * inputs[0];
  dog[static_cast<std::size_t>(Feature::MeanFinish)] = 4.5 + 1.5 * inputs[1];
  return dog;
}

RaceTable TableOf(const std::vector<SyntheticRace>& races,
                  const std::vector<std::vector<double>>& public_chances = {}) {
  RaceTable table;
  for (std::size_t r = 0; r < races.size(); ++r) {
    std::vector<DogFeatures> dogs;
    for (const auto& inputs : races[r].inputs) dogs.push_back(FeaturesOf(inputs));
    std::string name = "R";  // built so, as g++ 12 warns of a concatenation wrongly
    name += std::to_string(r);
    table.Add(name, dogs, races[r].finish,
              public_chances.empty() ? std::span<const double>() : public_chances[r]);
  }
  return table;
}

chances::FitOptions TwoFeatures() {
  chances::FitOptions options;
  options.features = {Feature::AvgPoints, Feature::MeanFinish};
  return options;
}

class ModelFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    races_ = new std::vector<SyntheticRace>(
        chances_testing::SyntheticRaces(31, 4000, kTruth, kDiscounts));
    fitted_ = new chances::FittedModel(chances::FitModel(TableOf(*races_), TwoFeatures()));
  }
  static void TearDownTestSuite() {
    delete races_;
    delete fitted_;
  }
  static std::vector<SyntheticRace>* races_;
  static chances::FittedModel* fitted_;
};

std::vector<SyntheticRace>* ModelFit::races_ = nullptr;
chances::FittedModel* ModelFit::fitted_ = nullptr;

TEST_F(ModelFit, TheFeaturesScalesAreUndoneInTheChances) {
  const chances::Model& model = fitted_->model;
  // On the features' own scales, the coefficients are the truth's per unit of each scale.
  const double per_unit[] = {kTruth[0] / 40, kTruth[1] / 1.5};
  for (int k = 0; k < 2; ++k) {
    const double raw = model.first.coefficients[k] / model.features[k].spread;
    const double error = model.first.standard_errors[k] / model.features[k].spread;
    EXPECT_NEAR(raw, per_unit[k], 3 * error) << k;
  }
  // The model's chances of a race are the fit's strengths over the field's sum: the truth's
  // chances, near enough.
  const SyntheticRace& race = (*races_)[0];
  std::vector<DogFeatures> dogs;
  for (const auto& inputs : race.inputs) dogs.push_back(FeaturesOf(inputs));
  const std::vector<double> chances = chances::WinChances(model, dogs);
  const std::vector<double> truth = chances::ChancesOf(race.log_strengths);
  double total = 0;
  for (std::size_t j = 0; j < chances.size(); ++j) {
    total += chances[j];
    EXPECT_NEAR(chances[j], truth[j], 0.02) << j;
  }
  EXPECT_NEAR(total, 1, 1e-12);
  EXPECT_EQ(model.races.size(), 4000u);
  EXPECT_EQ(model.races[3999], "R3999");
}

TEST_F(ModelFit, CrossValidationScoresEachRaceByAFitThatDidNotSeeIt) {
  const chances::Model& model = fitted_->model;
  // Two coefficients on 4000 races hardly overfit: the held-out figure is a little below.
  EXPECT_LT(model.pseudo_r2_cv, model.first.pseudo_r2());
  EXPECT_GT(model.pseudo_r2_cv, model.first.pseudo_r2() - 0.005);
  // The held-out strengths score as the cross-validation says.
  const RaceTable table = TableOf(*races_);
  double value = 0, even = 0;
  for (std::size_t r = 0; r < table.races(); ++r) {
    std::vector<double> strengths;
    for (std::size_t j = 0; j < table.dogs(r).size(); ++j) {
      strengths.push_back(fitted_->held_out[table.first_dog(r) + j]);
    }
    value += std::log(chances::ChancesOf(strengths)[table.finish(r).dogs[0]]);
    even -= std::log(static_cast<double>(strengths.size()));
  }
  EXPECT_NEAR(1 - value / even, model.pseudo_r2_cv, 1e-9);
}

TEST_F(ModelFit, TheDiscountsAreFoundAgain) {
  const chances::Model& model = fitted_->model;
  EXPECT_NEAR(model.discounts.second, kDiscounts.second, 3 * model.discount_errors.second);
  EXPECT_NEAR(model.discounts.third, kDiscounts.third, 3 * model.discount_errors.third);
  EXPECT_LT(model.discount_errors.second, 0.05);
  EXPECT_FALSE(model.second);  // no public chances
}

// The public's chances, off the truth by a noise of their own; the truth's strength is
// 0.6 x the first stage's plus 0.7 x the log of the public's chance. Given the first stage's
// strengths, the second stage finds 0.6 and 0.7 again.
TEST(SecondStage, FoundAgainOnValues) {
  chances_testing::Draws draws(77);
  auto races = chances_testing::SyntheticRaces(41, 3000, kTruth);
  std::vector<std::vector<double>> public_chances;
  std::vector<double> first_stage;
  for (SyntheticRace& race : races) {
    std::vector<double> guess;
    for (double s : race.log_strengths) guess.push_back(s + 0.8 * draws.Normal());
    public_chances.push_back(chances::ChancesOf(guess));
    std::vector<double> combined;
    for (std::size_t j = 0; j < guess.size(); ++j) {
      first_stage.push_back(race.log_strengths[j]);
      combined.push_back(0.6 * race.log_strengths[j] + 0.7 * std::log(public_chances.back()[j]));
    }
    race.finish = chances_testing::DrawFinish(draws, combined, {});
  }
  const RaceTable table = TableOf(races, public_chances);
  const auto stage = chances::FitSecondStage(table, first_stage, {});
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->races, 3000);
  EXPECT_NEAR(stage->coefficients[0], 0.6, 3 * stage->standard_errors[0]);
  EXPECT_NEAR(stage->coefficients[1], 0.7, 3 * stage->standard_errors[1]);
  // The combination beats the public's chances alone.
  EXPECT_GT(stage->log_likelihood, chances::PublicLogLikelihood(table));

  // Without the public's chances of every dog there is no second stage.
  EXPECT_FALSE(chances::FitSecondStage(TableOf(races), first_stage, {}));

  // The whole fit with them: a second stage, and chances that read the public's.
  const chances::FittedModel fitted = chances::FitModel(table, TwoFeatures());
  ASSERT_TRUE(fitted.model.second);
  std::vector<DogFeatures> dogs;
  for (const auto& inputs : races[0].inputs) dogs.push_back(FeaturesOf(inputs));
  EXPECT_NE(chances::WinChances(fitted.model, dogs, public_chances[0]),
            chances::WinChances(fitted.model, dogs));
}

// One public chance worked by hand: a race of two at 0.6 and 0.6 (a take-out), the second won:
// log(0.6 / 1.2).
TEST(SecondStage, ThePublicsOwnLikelihoodRenormalisesItsChances) {
  RaceTable table;
  chances::Finish finish;
  finish.dogs = {1, 0, chances::Finish::kUnknown};
  const std::vector<DogFeatures> dogs(2);
  table.Add("R", dogs, finish, std::vector<double>{0.6, 0.6});
  table.Add("no odds", dogs, finish);
  EXPECT_NEAR(chances::PublicLogLikelihood(table), std::log(0.5), 1e-12);
}

TEST(ModelFitRefusal, EachCauseIsNamed) {
  const auto races = chances_testing::SyntheticRaces(9, 300, kTruth);
  const struct {
    const char* what;
    std::vector<Feature> features;
    std::size_t races;
    bool second_place;
    const char* message;
  } cases[] = {
      {"too few races", chances::DefaultFeatures(), 100, true,
       "too few races for 12 features: 100 with a winner, and 150 are needed"},
      {"a feature that is the same for every dog",
       {Feature::AvgPoints, Feature::RatedLines},
       300,
       true,
       "rated_lines is the same for every dog"},
      {"no second place",
       {Feature::AvgPoints},
       300,
       false,
       "too few races with a known second place (0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RaceTable table;
    for (std::size_t r = 0; r < c.races; ++r) {
      std::vector<DogFeatures> dogs;
      for (const auto& inputs : races[r].inputs) dogs.push_back(FeaturesOf(inputs));
      chances::Finish finish = races[r].finish;
      if (!c.second_place) finish.dogs[1] = finish.dogs[2] = chances::Finish::kUnknown;
      table.Add("R", dogs, finish);
    }
    chances::FitOptions options;
    options.features = c.features;
    chances_testing::ExpectRefusal<FitError>([&] { chances::FitModel(table, options); }, c.message);
  }
}

}  // namespace
