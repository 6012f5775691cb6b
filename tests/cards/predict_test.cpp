// predict: the printout of every race of a card, or its figures as JSON, from TKREC.DAT of the
// data directory, with no file changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "cards_fixture.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using cards_testing::CardDirectory;
using testing_support::CardOf;
using testing_support::SampleRace;

TEST(Predict, PrintsTheSampleRaceAsPrintPicksSendsIt) {
  const CardDirectory dir;
  // Listed before WithCard puts card.csv into the directory, so the card has to be erased from the
  // later listing; after that, a file left behind by predict would make the two differ.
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
  // The same race is given twice to show that the report has one entry for each race, in card
  // order: the first comes back as R1, the second as R2. The figures are then checked on the first
  // only.
  const auto run = dir.WithCard(commands::RunPredict, CardOf({SampleRace(), SampleRace()}), options);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["version"], 1);
  // This and the references below point into `report`, which has to stay alive and unchanged while
  // they are used.
  const nlohmann::json& races = report["races"];
  ASSERT_EQ(races.size(), 2u);
  const nlohmann::json& race = races[0];
  EXPECT_EQ(race["race"], "R1");
  EXPECT_EQ(races[1]["race"], "R2");
  EXPECT_EQ(race["track_code"], "SO");
  EXPECT_EQ(race["date"], "12/22/26");
  EXPECT_EQ(race["race_number"], 5);
  EXPECT_EQ(race["distance"], 1650);
  EXPECT_DOUBLE_EQ(race["track_record"].get<double>(), 30.00);
  EXPECT_EQ(race["lines_rated"], 6);
  ASSERT_EQ(race["ranking"].size(), 3u);
  EXPECT_EQ(race["ranking"][0]["post"], 1);
  EXPECT_EQ(race["ranking"][0]["name"], "ALPHA ARROW");
  EXPECT_DOUBLE_EQ(race["ranking"][0]["score"].get<double>(), 958.75);
  EXPECT_DOUBLE_EQ(race["ranking"][1]["score"].get<double>(), 778.75);
  // The whole array is compared, so the order of the five bets counts, while the order of keys
  // within a bet does not. A key bet lists its one key dog in `posts`; a box without a bet is
  // still present, with no posts and the text "No Bet".
  const nlohmann::json picks = nlohmann::json::parse(R"([
      {"bet": "quiniela_key", "posts": [1], "text": "1 /ALL"},
      {"bet": "perfecta_key", "posts": [1], "text": "1 /ALL   ALL /1"},
      {"bet": "quiniela_box", "posts": [], "text": "No Bet"},
      {"bet": "perfecta_box", "posts": [], "text": "No Bet"},
      {"bet": "trifecta_box", "posts": [], "text": "No Bet"}])");
  EXPECT_EQ(race["picks"], picks);
  // The figures screen's first row: 30.50 30.40 7.50 2.00 40.00 20.00 10.00.
  const nlohmann::json& dog = race["dogs"][0];
  EXPECT_EQ(dog["post"], 1);
  EXPECT_FALSE(dog.contains("odds")) << "the card gives none";
  const nlohmann::json& figures = dog["figures"];
  EXPECT_DOUBLE_EQ(figures["avg"].get<double>(), 30.50);
  EXPECT_DOUBLE_EQ(figures["best"].get<double>(), 30.40);
  EXPECT_DOUBLE_EQ(figures["class"].get<double>(), 7.50);
  EXPECT_DOUBLE_EQ(figures["len_gn"].get<double>(), 2.00);
  EXPECT_DOUBLE_EQ(figures["win_pct"].get<double>(), 40.00);
  EXPECT_DOUBLE_EQ(figures["plc_pct"].get<double>(), 20.00);
  EXPECT_DOUBLE_EQ(figures["shw_pct"].get<double>(), 10.00);
  EXPECT_EQ(dog["points"].size(), 7u);
  EXPECT_DOUBLE_EQ(dog["final_score"].get<double>(), 958.75);
  // Unrounded, the score the margins are worked out from; the two decimals are its rounding.
  const double exact = dog["score_exact"].get<double>();
  // Rounding to two decimals moves a score by at most half of 0.01, hence 0.005.
  EXPECT_NEAR(exact, 958.75, 0.005);
  double points = 0;
  for (const auto& [category, value] : dog["points"].items()) points += value.get<double>();
  // Seven points, each off by at most 0.005 from rounding, can miss the exact score by 0.035
  // together, so 0.04 leaves a little room and still catches a missing or doubled point.
  EXPECT_NEAR(points, exact, 0.04) << "the seven points, each rounded, add up to the score";
}

// The sample race with its posts 2, 5 and 7 (dogs scratched before the card was written) and
// today's odds given for two of its dogs.
std::string PostsLeftOut() {
  std::string card = CardOf({SampleRace()});
  // Each pattern holds the start of the dog's name, so other numbers in a row are left alone and a
  // post already changed is not changed again: ALPHA's new 2 does not match ",2,BRAVO".
  const std::pair<const char*, const char*> posts[] = {
      {",1,ALPHA", ",2,ALPHA"}, {",2,BRAVO", ",5,BRAVO"}, {",3,CHARLIE", ",7,CHARLIE"}};
  for (const auto& [from, to] : posts) {
    // Every row of the dog has to change, not just the first. The search resumes at the replaced
    // text, which no longer matches, so the loop moves on.
    for (std::size_t at = card.find(from); at != std::string::npos; at = card.find(from, at)) {
      card.replace(at, std::string_view(from).size(), to);
    }
  }
  // Odds last on every row: 3.50 for ALPHA ARROW, none for BRAVO BELLE, 12 for CHARLIE CHASE.
  std::string with_odds;
  // Every row must end in a newline. Without one, find gives npos, npos + 1 wraps to 0, and the
  // loop would begin again at the header.
  for (std::size_t at = 0; at < card.size();) {
    const std::size_t end = card.find('\n', at);
    std::string row = card.substr(at, end - at);
    // The header gets the new column's name, and BRAVO's rows get a lone comma: an empty value
    // that keeps them as wide as the header. ALPHA's odds are written without a point, and 350 is
    // expected to be read as 3.50.
    const char* odds = row.starts_with("race,")  ? ",odds"
                       : row.find(",ALPHA") != std::string::npos ? ",350"
                       : row.find(",CHARLIE") != std::string::npos ? ",12.0"
                                                                    : ",";
    with_odds += row + odds + "\n";
    at = end + 1;
  }
  return with_odds;
}

TEST(Predict, EveryOutputNamesTheRealPosts) {
  const CardDirectory dir;
  const std::string card = PostsLeftOut();
  const auto printed = dir.WithCard(commands::RunPredict, card);
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::string expected = testing_support::SamplePrintout();
  // The expected text is the sample printout with only the posts exchanged, so scores and layout
  // must stay the same. std::pair turns the literals into const char*, which gives pairs of
  // different lengths the one type this list needs. The \r ties the last pattern to the end of its
  // line, so it cannot match the bet that goes on with "ALL /1".
  for (const auto& [from, to] :
       {std::pair(" 1   ALPHA", " 2   ALPHA"), std::pair(" 2   BRAVO", " 5   BRAVO"),
        std::pair(" 3   CHARLIE", " 7   CHARLIE"), std::pair("1 /ALL   ALL /1", "2 /ALL   ALL /2"),
        std::pair("Key: 1 /ALL\r", "Key: 2 /ALL\r")}) {
    const std::size_t at = expected.find(from);
    // A pattern that is not found stops the test here, before replace is called with npos.
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, std::string_view(from).size(), to);
  }
  EXPECT_EQ(printed.out, expected);

  commands::CommandOptions options;
  options.json = true;
  const auto run = dir.WithCard(commands::RunPredict, card, options);
  ASSERT_EQ(run.status, 0) << run.err;
  // A copy, not a reference: the parsed document is a temporary that is gone at the end of this
  // statement.
  const nlohmann::json race = nlohmann::json::parse(run.out)["races"][0];
  std::vector<int> posts, ranked;
  for (const nlohmann::json& dog : race["dogs"]) posts.push_back(dog["post"]);
  for (const nlohmann::json& place : race["ranking"]) ranked.push_back(place["post"]);
  EXPECT_EQ(posts, (std::vector<int>{2, 5, 7}));
  // Dogs are listed in card order, the ranking by score. Slots 1, 2 and 3 became posts 2, 5 and 7,
  // so the sample's ranking 1, 3, 2 reads 2, 7, 5.
  EXPECT_EQ(ranked, (std::vector<int>{2, 7, 5}));
  EXPECT_EQ(race["picks"][0]["posts"], nlohmann::json::array({2}));
  EXPECT_EQ(race["picks"][1]["text"], "2 /ALL   ALL /2");
  EXPECT_DOUBLE_EQ(race["dogs"][0]["odds"].get<double>(), 3.50);
  EXPECT_FALSE(race["dogs"][1].contains("odds"));
  EXPECT_DOUBLE_EQ(race["dogs"][2]["odds"].get<double>(), 12.00);

  // The dogs are stored under their real posts; the odds go nowhere.
  const auto imported = dir.WithCard(commands::RunImport, card);
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The dogs keep their slots 1 to 3 in the race and only their Post differs. The index is
  // expected unchanged, since its entries hold names and record numbers, not posts.
  race::Race stored = testing_support::SampleRaceValue();
  stored.Dogs[1].Post = "2";
  stored.Dogs[2].Post = "5";
  stored.Dogs[3].Post = "7";
  EXPECT_EQ(dir.Read("DOGINFO.DAT"), testing_support::SampleDogInfo(stored));
  EXPECT_EQ(dir.Read("DOGINDEX.DAT"), testing_support::SampleDogIndex());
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
  // Run in the directory predict has just used: three new dogs and none already there also shows
  // that predict stored nothing.
  const auto imported = dir.WithCard(commands::RunImport, card);
  EXPECT_EQ(imported.out, "Read 1 race and 3 dogs: 3 new to the index, 0 already in it\n");
  EXPECT_EQ(dir.Read("DOGINFO.DAT"),
            testing_support::SampleDogInfo(testing_support::SampleRaceValue()));
  EXPECT_EQ(dir.Read("DOGINDEX.DAT"), testing_support::SampleDogIndex());

  // Today's odds change neither the printout nor what is stored.
  std::string with_odds;
  // Only the first row starts at 0, so it alone gets the column's name and every other row gets
  // 4.5. As above, the card must end in a newline for this loop to end.
  for (std::size_t at = 0; at < card.size();) {
    const std::size_t end = card.find('\n', at);
    with_odds += card.substr(at, end - at) + (at == 0 ? ",Odds\n" : ",4.5\n");
    at = end + 1;
  }
  // A fresh directory, because the first one now holds the three dogs and a second import there
  // would count them as already in the index.
  const CardDirectory other;
  EXPECT_EQ(other.WithCard(commands::RunPredict, with_odds).out, testing_support::SamplePrintout());
  const auto with_odds_imported = other.WithCard(commands::RunImport, with_odds);
  EXPECT_EQ(with_odds_imported.out, imported.out) << with_odds_imported.err;
  EXPECT_EQ(other.Read("DOGINFO.DAT"), dir.Read("DOGINFO.DAT"));
  EXPECT_EQ(other.Read("DOGINDEX.DAT"), dir.Read("DOGINDEX.DAT"));
}

}  // namespace
