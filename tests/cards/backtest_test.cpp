// backtest: the picks of every race with a result against its finish, worked out by hand on a
// small card; and the refusals of a results file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cards_fixture.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using cards_testing::CardDirectory;
using testing_support::CardOf;
using testing_support::SampleRace;
using testing_support::TypedRace;

// The sample race (three dogs; the top dog, post 1, leads by 180: keyed, no boxes).
TypedRace Keyed() { return SampleRace(); }

// Four dogs alike and a weaker fifth: the top four tie (margin 0, no key), boxed 1-2-3-4.
TypedRace Even() {
  TypedRace race = SampleRace();
  const auto alpha = race.dogs[0];
  const auto charlie = race.dogs[2];
  race.dogs.clear();
  for (const char* name : {"ALPHA ONE", "ALPHA TWO", "ALPHA THREE", "ALPHA FOUR"}) {
    race.dogs.push_back(alpha);
    race.dogs.back().name = name;
  }
  race.dogs.push_back(charlie);
  race.dog_count = std::to_string(race.dogs.size());
  return race;
}

// The sample race's first two dogs.
TypedRace TwoDogs() {
  TypedRace race = SampleRace();
  race.dogs.pop_back();
  race.dog_count = std::to_string(race.dogs.size());
  return race;
}

cards_testing::Run Backtest(const CardDirectory& dir, const std::string& card, const std::string& results,
             commands::CommandOptions options = {}) {
  dir.Write("results.csv", results);
  options.results = dir.File("results.csv").string();
  return dir.WithCard(commands::RunBacktest, card, options);
}

// R1 keyed, R2 even, R3 two dogs, R4 keyed with no result, R5 keyed, R6 even. The top pick is
// post 1 in each; the keyed races' margins are 180 (R1, R5) and 265 (R3), the even ones' 0.
std::string SmallCard() { return CardOf({Keyed(), Even(), TwoDogs(), Keyed(), Keyed(), Even()}); }

constexpr const char* kSmallResults =
    "race,first,second,third,win,quiniela,perfecta,trifecta\n"
    "R1,1,2,3,4.20,6.00,10.00,\n"     // top, keys hit
    "R2,2,1,3,,7.00,,50.00\n"         // top misses; boxes hit, perfecta unpaid
    "R3,2,1,,3.00,2.40,5.00,\n"       // two dogs: top misses, keys hit
    "R5,2,3,1,8.00,12.00,20.00,\n"    // top and keys miss
    "R6,5,1,2,30.00,40.00,80.00,300\n";  // top and boxes miss

// The 95 % Wilson intervals of the small card's rates, worked by hand with z = 1.959963984540054
// (z² = 3.8414588207): centre = (p + z²/2n) / (1 + z²/n), half = z / (1 + z²/n) ×
// sqrt(p(1 - p)/n + z²/4n²).
//   1 in 5: (0.2 + 0.3841458821) / 1.7682917641 = 0.3303447394 ± 1.1083940017 × sqrt(0.032 +
//           0.0384145882) = ± 0.2941206308
//   2 in 3: (0.6666666667 + 0.6402431368) / 2.2804862736 = 0.5730838280 ± 0.8594500249 ×
//           sqrt(0.0740740741 + 0.1067071895) = ± 0.3654242272
//   1 in 3: (0.3333333333 + 0.6402431368) / 2.2804862736 = 0.4269161720, the same ± 0.3654242272
//   1 in 2: (0.5 + 0.9603647052) / 2.9207294103 = 0.5 ± 0.6710529149 × sqrt(0.125 + 0.2400911763)
//           = ± 0.4054687943
//   0 in 2: 0.9603647052 / 2.9207294103 = 0.3288098862 ± 0.6710529149 × sqrt(0.2400911763)
//           = ± 0.3288098862, so from exactly 0
struct Interval {
  double low, high;
};
constexpr Interval kOneInFive = {0.0362241086, 0.6244653702};
constexpr Interval kTwoInThree = {0.2076596008, 0.9385080553};
constexpr Interval kOneInThree = {0.0614919447, 0.7923403992};
constexpr Interval kOneInTwo = {0.0945312057, 0.9054687943};
constexpr Interval kNoneInTwo = {0, 0.6576197725};

struct Expected {
  const char* bet;
  long races, hits;
  double baseline;
  Interval interval;
  long money_races;
  double cost, returned;
};

// Worked out by hand from the results above. Baselines: top pick 1/3, 1/5, 1/2, 1/3, 1/5; the
// keys 2 of 3 pairs (4 of 6 in order) in three dogs, all of them in two; the boxes of four in
// five dogs 6 of 10 pairs, 12 of 20 in order, 24 of 60 triples.
constexpr Expected kSmallFigures[] = {
    {"top_pick", 5, 1, (1.0 / 3 + 0.2 + 0.5 + 1.0 / 3 + 0.2) / 5, kOneInFive, 4, 8, 4.20},
    {"quiniela_key", 3, 2, (2.0 / 3 + 1 + 2.0 / 3) / 3, kTwoInThree, 3, 2 * (2 + 1 + 2),
     6.00 + 2.40},
    {"perfecta_key", 3, 2, (2.0 / 3 + 1 + 2.0 / 3) / 3, kTwoInThree, 3, 2 * (4 + 2 + 4),
     10.00 + 5.00},
    {"quiniela_box", 2, 1, 0.6, kOneInTwo, 2, 2 * (6 + 6), 7.00},
    {"perfecta_box", 2, 1, 0.6, kOneInTwo, 1, 2 * 12, 0},
    {"trifecta_box", 2, 1, 0.4, kOneInTwo, 2, 2 * (24 + 24), 50.00},
};

void ExpectRate(const nlohmann::json& figure, long races, long hits, double baseline,
                Interval interval) {
  EXPECT_EQ(figure["races"], races);
  EXPECT_EQ(figure["hits"], hits);
  EXPECT_DOUBLE_EQ(figure["hit_rate"].get<double>(), static_cast<double>(hits) / races);
  EXPECT_NEAR(figure["baseline"].get<double>(), baseline, 1e-12);
  EXPECT_NEAR(figure["interval"][0].get<double>(), interval.low, 1e-9);
  EXPECT_NEAR(figure["interval"][1].get<double>(), interval.high, 1e-9);
}

TEST(Backtest, EveryFigureOfTheSmallCard) {
  const CardDirectory dir;
  const auto before = dir.Files();
  commands::CommandOptions options;
  options.json = true;
  const auto run = Backtest(dir, SmallCard(), kSmallResults, options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["races"], 5);
  EXPECT_EQ(report["skipped"], 1);
  ASSERT_EQ(report["bets"].size(), std::size(kSmallFigures));
  for (std::size_t i = 0; i < std::size(kSmallFigures); ++i) {
    const Expected& want = kSmallFigures[i];
    const nlohmann::json& bet = report["bets"][i];
    SCOPED_TRACE(want.bet);
    EXPECT_EQ(bet["bet"], want.bet);
    ExpectRate(bet, want.races, want.hits, want.baseline, want.interval);
    EXPECT_EQ(bet["money_races"], want.money_races);
    EXPECT_NEAR(bet["cost"].get<double>(), want.cost, 1e-9);
    EXPECT_NEAR(bet["return"].get<double>(), want.returned, 1e-9);
    EXPECT_NEAR(bet["roi"].get<double>(), (want.returned - want.cost) / want.cost, 1e-12);
  }
  // Margins 0 (R2, R6) and 180, 265, 180 (R1, R3, R5); only R1's top pick won.
  const nlohmann::json& margins = report["margins"];
  ASSERT_EQ(margins.size(), 4u);
  EXPECT_EQ(margins[0]["band"], "0-10");
  ExpectRate(margins[0], 2, 0, 0.2, kNoneInTwo);
  for (int band : {1, 2}) {
    EXPECT_EQ(margins[band]["races"], 0);
    EXPECT_TRUE(margins[band]["hit_rate"].is_null());
  }
  EXPECT_EQ(margins[3]["band"], "50+");
  ExpectRate(margins[3], 3, 1, (1.0 / 3 + 0.5 + 1.0 / 3) / 3, kOneInThree);
  auto after = dir.Files();
  after.erase("card.csv");
  after.erase("results.csv");
  EXPECT_TRUE(after == before) << "backtest changes no file of the data directory";
}

TEST(Backtest, NoPayOffsNoMoney) {
  const CardDirectory dir;
  commands::CommandOptions options;
  options.json = true;
  const auto run = Backtest(dir, SmallCard(), "race,first,second,third\nR1,1,2,3\nR2,2,1,3\n",
                           options);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["races"], 2);
  EXPECT_EQ(report["skipped"], 4);
  for (const nlohmann::json& bet : report["bets"]) {
    for (const char* money : {"cost", "return", "roi", "money_races"}) {
      EXPECT_FALSE(bet.contains(money)) << bet["bet"] << " " << money;
    }
  }
}

TEST(Backtest, TextTableSetsTheBaselineBesideEachRate) {
  const CardDirectory dir;
  const auto run = Backtest(dir, SmallCard(), kSmallResults);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("5 races with a result, 1 skipped (no result)\n"), std::string::npos)
      << run.out;
  // 1 of 5 with [3.6, 62.4] % beside the baseline 31.3 %; 8 staked for 4.20 back: -47.5 %.
  EXPECT_NE(run.out.find("top pick          5     1   20.0 %     [3.6, 62.4] %    31.3 %"
                         "     8.00     4.20   -47.5 %           4\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("50+               3     1   33.3 %     [6.1, 79.2] %    38.9 %\n"),
            std::string::npos)
      << run.out;
}

TEST(Backtest, AFigureTooWideForItsColumnStandsApartFromTheOneBefore) {
  const CardDirectory dir;
  const auto run = Backtest(dir, SmallCard(), "race,first,second,third,win\nR1,1,2,3,123456.78\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("     2.00 123456.78 +6172739.0 %           1\n"), std::string::npos)
      << run.out;
}

TEST(Backtest, RefusesResultsThatDoNotFitTheCard) {
  struct Case {
    const char* row;
    const char* refusal;
  };
  const Case cases[] = {
      {"R9,1,2,3,", "results.csv:2: column race: 'R9': no race of the card has this name\n"},
      {"R1,1,2,4,", "results.csv:2: column third: '4': race R1 has no such post\n"},
      {"R1,1,2,1,", "results.csv:2: column third: '1': the post finishes first already\n"},
      {"R1,1,2,3,-4.20", "results.csv:2: column win: '-4.20': a pay-off cannot be negative\n"},
      {"R1,1,2,3,lots", "results.csv:2: column win: 'lots': a pay-off is a number, as 12.40\n"},
      {"R1,1,,3,", "results.csv:2: column second: '': a result gives the post of each of three "
                  "places\n"},
  };
  const CardDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const auto run =
        Backtest(dir, SmallCard(), std::string("race,first,second,third,win\n") + c.row + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(run.err.find("results.csv")), c.refusal);
  }
  const auto twice = Backtest(dir, SmallCard(), "race,first,second,third\nR1,1,2,3\nR1,2,1,3\n");
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("results.csv:3: column race: 'R1': the race has a result already, "
                           "on line 2\n"),
            std::string::npos)
      << twice.err;
  const auto no_third = Backtest(dir, SmallCard(), "race,first,second\nR1,1,2\n");
  EXPECT_EQ(no_third.status, 1);
  EXPECT_NE(no_third.err.find("the header names no column third"), std::string::npos)
      << no_third.err;
}

}  // namespace

namespace {

TEST(Backtest, SvgGoesToItsFileAndAFileThatCannotBeWrittenFailsTheRun) {
  const CardDirectory dir;
  commands::CommandOptions options;
  options.svg = dir.File("chart.svg").string();
  const auto drawn = Backtest(dir, SmallCard(), kSmallResults, options);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(dir.Read("chart.svg").rfind("<?xml", 0), 0u);
  EXPECT_NE(drawn.out.find("5 races with a result"), std::string::npos);

  options.svg = dir.File("no-such-directory/chart.svg").string();
  const auto failed = Backtest(dir, SmallCard(), kSmallResults, options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "") << "no report when its chart could not be written";
  EXPECT_EQ(failed.err, "handicapper: " + options.svg + ": cannot be written\n");
}

}  // namespace
