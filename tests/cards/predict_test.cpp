// predict: the printout of every race of a card, or its figures as JSON, from TKREC.DAT of the
// data directory, with no file changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cards_fixture.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using cards_testing::CardDirectory;
using testing_support::CardOf;
using testing_support::SampleRace;

TEST(Predict, PrintsTheSampleRaceAsPrintPicksSendsIt) {
  const CardDirectory dir;
  const auto before = dir.Files();
  const auto run = dir.WithCard(commands::RunPredict, CardOf({SampleRace()}));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, testing_support::SamplePrintout());
  auto after = dir.Files();
  after.erase("card.csv");
  auto expected = before;
  EXPECT_TRUE(after == expected) << "predict changes no file";
}

TEST(Predict, JsonGivesTheScreensFigures) {
  const CardDirectory dir;
  commands::CommandOptions options;
  options.json = true;
  const auto run = dir.WithCard(commands::RunPredict, CardOf({SampleRace(), SampleRace()}), options);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json races = nlohmann::json::parse(run.out);
  ASSERT_EQ(races.size(), 2u);
  const nlohmann::json& race = races[0];
  EXPECT_EQ(race["race"], "R1");
  EXPECT_EQ(races[1]["race"], "R2");
  EXPECT_EQ(race["track_code"], "SO");
  EXPECT_EQ(race["date"], "12/22/26");
  EXPECT_EQ(race["lines_rated"], 6);
  ASSERT_EQ(race["ranking"].size(), 3u);
  EXPECT_EQ(race["ranking"][0]["post"], "1");
  EXPECT_EQ(race["ranking"][0]["name"], "ALPHA ARROW");
  EXPECT_DOUBLE_EQ(race["ranking"][0]["score"].get<double>(), 958.75);
  EXPECT_DOUBLE_EQ(race["ranking"][1]["score"].get<double>(), 778.75);
  EXPECT_EQ(race["picks"]["quiniela_key"], "1 /ALL");
  EXPECT_EQ(race["picks"]["trifecta_box"], "No Bet");
  // The figures screen's first row: 30.50 30.40 7.50 2.00 40.00 20.00 10.00.
  const nlohmann::json& figures = race["dogs"][0]["figures"];
  EXPECT_DOUBLE_EQ(figures["Avg"].get<double>(), 30.50);
  EXPECT_DOUBLE_EQ(figures["Best"].get<double>(), 30.40);
  EXPECT_DOUBLE_EQ(figures["Class"].get<double>(), 7.50);
  EXPECT_DOUBLE_EQ(figures["LenGn"].get<double>(), 2.00);
  EXPECT_DOUBLE_EQ(figures["Win %"].get<double>(), 40.00);
  EXPECT_DOUBLE_EQ(race["dogs"][0]["final_score"].get<double>(), 958.75);
}

// The README's example card: the sample race written as a person would write it, in small
// letters, with points and slashes, its lines by number and out of order.
TEST(ExampleCard, IsTheSampleRaceForPredictAndImport) {
  const std::string card =
      testing_support::FileBytes(std::string(SOURCE_TOP) + "/tests/cards/fixtures/example_card.csv");
  ASSERT_FALSE(card.empty());
  const CardDirectory dir;
  const auto predicted = dir.WithCard(commands::RunPredict, card);
  EXPECT_EQ(predicted.err, "");
  EXPECT_EQ(predicted.out, testing_support::SamplePrintout());
  const auto imported = dir.WithCard(commands::RunImport, card);
  EXPECT_EQ(imported.out, "Read 1 race and 3 dogs: 3 new to the index, 0 already in it\n");
  EXPECT_EQ(dir.Read("DOGINFO.DAT"),
            testing_support::SampleDogInfo(testing_support::SampleRaceValue()));
  EXPECT_EQ(dir.Read("DOGINDEX.DAT"), testing_support::SampleDogIndex());
}

}  // namespace
