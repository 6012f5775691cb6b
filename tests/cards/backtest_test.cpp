// backtest: the picks of every race with a result against its finish, worked out by hand on a
// small card; and the refusals of a results file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>

#include "support/file_bytes.h"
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
// five dogs 6 of 10 pairs, 12 of 20 in order, 24 of 60 triples. The card gives no odds, so the
// favourite is never named.
constexpr Expected kSmallFigures[] = {
    {"top_pick", 5, 1, (1.0 / 3 + 0.2 + 0.5 + 1.0 / 3 + 0.2) / 5, kOneInFive, 4, 8, 4.20},
    {"quiniela_key", 3, 2, (2.0 / 3 + 1 + 2.0 / 3) / 3, kTwoInThree, 3, 2 * (2 + 1 + 2),
     6.00 + 2.40},
    {"perfecta_key", 3, 2, (2.0 / 3 + 1 + 2.0 / 3) / 3, kTwoInThree, 3, 2 * (4 + 2 + 4),
     10.00 + 5.00},
    {"quiniela_box", 2, 1, 0.6, kOneInTwo, 2, 2 * (6 + 6), 7.00},
    {"perfecta_box", 2, 1, 0.6, kOneInTwo, 1, 2 * 12, 0},
    {"trifecta_box", 2, 1, 0.4, kOneInTwo, 2, 2 * (24 + 24), 50.00},
    {"favourite", 0, 0, 0, {}, 0, 0, 0},
};

void ExpectRate(const nlohmann::json& figure, long races, long hits, double baseline,
                Interval interval) {
  EXPECT_EQ(figure["races"], races);
  EXPECT_EQ(figure["hits"], hits);
  if (races == 0) {
    for (const char* rate : {"hit_rate", "interval", "baseline"}) {
      EXPECT_FALSE(figure.contains(rate)) << rate << ": no races, no figure (never null)";
    }
    return;
  }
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
    if (want.money_races == 0) {
      EXPECT_FALSE(bet.contains("cost"));
      continue;
    }
    EXPECT_EQ(bet["money_races"], want.money_races);
    EXPECT_NEAR(bet["cost"].get<double>(), want.cost, 1e-9);
    EXPECT_NEAR(bet["return"].get<double>(), want.returned, 1e-9);
    const double roi = (want.returned - want.cost) / want.cost;
    EXPECT_NEAR(bet["roi"].get<double>(), roi, 1e-12);
    // The bootstrap's interval holds the figure itself.
    ASSERT_EQ(bet["roi_interval"].size(), 2u);
    EXPECT_LE(bet["roi_interval"][0].get<double>(), roi);
    EXPECT_GE(bet["roi_interval"][1].get<double>(), roi);
  }
  EXPECT_EQ(report["bets"][6]["without_odds"], 5);
  // Margins 0 (R2, R6) and 180, 265, 180 (R1, R3, R5); only R1's top pick won.
  const nlohmann::json& margins = report["margins"];
  ASSERT_EQ(margins.size(), 4u);
  EXPECT_EQ(margins[0]["band"], "0-10");
  ExpectRate(margins[0], 2, 0, 0.2, kNoneInTwo);
  for (int band : {1, 2}) ExpectRate(margins[band], 0, 0, 0, {});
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

// The widest line of a text.
std::size_t Widest(const std::string& text) {
  std::size_t widest = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    widest = std::max(widest, end - at);
    at = end + 1;
  }
  return widest;
}

TEST(Backtest, TextTableSetsTheBaselineBesideEachRateWithinEightyColumns) {
  const CardDirectory dir;
  const auto run = Backtest(dir, SmallCard(), kSmallResults);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("5 races with a result, 1 skipped (no result)\n"), std::string::npos)
      << run.out;
  // 1 of 5 with [3.6, 62.4] % beside the baseline 31.3 %; 8 staked for 4.20 back: -47.5 %.
  EXPECT_NE(run.out.find("\ntop pick          5     1   20.0 %     [3.6, 62.4] %    31.3 %\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\ntop pick               4        8.00        4.20\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\ntop pick        -47.5 %    [-100.0, +57.5] %\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nfavourite: 5 races left out, without today's odds for every runner\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("50+               3     1   33.3 %     [6.1, 79.2] %    38.9 %\n"),
            std::string::npos)
      << run.out;
  EXPECT_LE(Widest(run.out), 80u) << run.out;
}

TEST(Backtest, AFigureTooWideForItsColumnStandsApartFromTheOneBefore) {
  const CardDirectory dir;
  const auto run = Backtest(dir, SmallCard(), "race,first,second,third,win\nR1,1,2,3,123456.78\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 race with a result, 5 skipped (no result)\n"), std::string::npos);
  EXPECT_NE(run.out.find("\ntop pick               1        2.00   123456.78\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\ntop pick      +6172739.0 % [+6172739.0, +6172739.0] %\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("favourite: 1 race left out"), std::string::npos) << run.out;
}

// The report of the small card as the version before today's odds, the scratches and the
// intervals gave it: the new figures stand beside the old ones, which are the same to the byte.
TEST(Backtest, OldFilesGiveTheOldFiguresWithTheNewOnesBeside) {
  const std::string fixtures = std::string(SOURCE_TOP) + "/tests/cards/fixtures/";
  const CardDirectory dir;
  commands::CommandOptions options;
  options.json = true;
  const auto json = Backtest(dir, SmallCard(), kSmallResults, options);
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::ordered_json now = nlohmann::ordered_json::parse(json.out);
  nlohmann::ordered_json before =
      nlohmann::ordered_json::parse(testing_support::FileBytes(fixtures + "backtest_before.json"));
  ASSERT_EQ(now["bets"].back()["bet"], "favourite");
  now["bets"].erase(now["bets"].size() - 1);
  for (auto& bet : now["bets"]) bet.erase("roi_interval");
  // A figure that was null (no races) is left out now.
  for (auto* list : {&before["bets"], &before["margins"]}) {
    for (auto& entry : *list) {
      for (const char* key : {"hit_rate", "interval", "baseline"}) {
        if (entry[key].is_null()) entry.erase(key);
      }
    }
  }
  EXPECT_EQ(now.dump(), before.dump());

  // The text: the rates and the margins line for line; the money, moved to a table of its own
  // to fit 80 columns, with the same figures.
  const auto text = Backtest(dir, SmallCard(), kSmallResults);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string old_text = testing_support::FileBytes(fixtures + "backtest_before.txt");
  ASSERT_FALSE(old_text.empty());
  std::istringstream old_lines(old_text);
  std::string line;
  int money_rows = 0;
  while (std::getline(old_lines, line)) {
    if (line.starts_with("bet ")) line = line.substr(0, line.find("baseline") + 8);
    if (line.size() <= 63) {
      EXPECT_NE(text.out.find(line + "\n"), std::string::npos) << line;
      continue;
    }
    // "top pick   ... 31.3 %     8.00     4.20   -47.5 %           4": the rates, then the
    // money as cost, return, ROI and paid races.
    EXPECT_NE(text.out.find(line.substr(0, 62) + "\n"), std::string::npos) << line;
    std::istringstream money(line.substr(62));
    std::string cost, returned, roi, percent, paid;
    money >> cost >> returned >> roi >> percent >> paid;
    // The same row of the money's table, then of the return on investment's.
    const std::string name = line.substr(0, 13);
    const auto row_after = [&](const std::string& title) {
      const std::size_t row = text.out.find("\n" + name, text.out.find(title));
      EXPECT_NE(row, std::string::npos) << name << " under " << title;
      return std::istringstream(text.out.substr(row + 14, text.out.find('\n', row + 1) - row - 14));
    };
    std::string now_paid, now_cost, now_returned, now_roi;
    row_after("money, 2 a ticket") >> now_paid >> now_cost >> now_returned;
    row_after("return on investment") >> now_roi;
    EXPECT_EQ(now_paid + " " + now_cost + " " + now_returned + " " + now_roi,
              paid + " " + cost + " " + returned + " " + roi);
    ++money_rows;
  }
  EXPECT_EQ(money_rows, 6);
}

TEST(Backtest, RefusesResultsThatDoNotFitTheCard) {
  struct Case {
    std::string row;
    std::string refusal;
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
  // The scratches, dead heats, pay-offs and pools: R1 has posts 1, 2, 3; R2 posts 1 to 5.
  const Case more[] = {
      {"R1,1,2,3,,,,,4", "column scratched: '4': race R1 has no post 4\n"},
      {"R1,1,3,,,,,,2 2", "column scratched: '2 2': post 2 is given twice\n"},
      {"R1,1,3,,,,,,3", "column second: '3': post 3 is scratched\n"},
      {"R1,1,2,3,,,,,2 3",
       "column scratched: '2 3': a race runs two dogs at least\n"},
      {"R1,1/2/3,,,,,,,", "column first: '1/2/3': a dead heat is two posts, as 2/7\n"},
      {"R1,1/1,,3", "column first: '1/1': the post finishes first already\n"},
      {"R1,1,,3", "column second: '': a result gives the post of each of three places\n"},
      {"R1,1/2,,3,4.20", "column win: '4.20': the dead heat makes 2 winning tickets: a pay-off "
                         "for each, as 5.20/7.80\n"},
      {"R1,1,2,3,4.20/5.00", "column win: '4.20/5.00': a pay-off is a number, as 12.40\n"},
      {"R1,1/2,,3,4.20/x", "column win: '4.20/x': a pay-off is a number, as 12.40\n"},
      {"R1,1,2,3,1000000.01", "column win: '1000000.01': a pay-off is at most 1000000.00\n"},
      {"R1,1,2,3," + std::string(308, '9'),
       "column win: '" + std::string(308, '9') + "': a pay-off is at most 1000000.00\n"},
      {"R1,1,2,3,,,,,,-1", "column win_pool: '-1': a pool cannot be negative\n"},
      {"R1,1,2,3,,,,,,1.5e3", "column win_pool: '1.5e3': a pool is a number, as 25000\n"},
      {"R1,1,2,3,,,,,,,,,1000000000001",
       "column trifecta_pool: '1000000000001': a pool is at most 1000000000000\n"},
  };
  constexpr const char* kFullHeader =
      "race,first,second,third,win,quiniela,perfecta,trifecta,scratched,win_pool,quiniela_pool,"
      "perfecta_pool,trifecta_pool\n";
  // The row with the header's 13 values, those left out empty.
  const auto full_row = [](std::string row) {
    return row.append(12 - static_cast<std::size_t>(std::count(row.begin(), row.end(), ',')), ',');
  };
  for (const Case& c : more) {
    SCOPED_TRACE(c.row);
    const auto run = Backtest(dir, SmallCard(), kFullHeader + full_row(c.row) + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(run.err.find("results.csv")), "results.csv:2: " + c.refusal);
  }
  // What is taken: a pay-off of a million; a dead heat in a race of two, with its two win and
  // two perfecta pay-offs, the one quiniela; a dead heat for second and the third left out.
  for (const char* row : {"R1,1,2,3,1000000", "R3,1/2,,,3.00/4.00,2.40,5.00/6.00,",
                          "R1,1,2/3,,4.00,3.00/5.00,,,,1500"}) {
    SCOPED_TRACE(row);
    const auto run = Backtest(dir, SmallCard(), kFullHeader + full_row(row) + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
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

namespace {

// The card without the rows of race `race`'s dog at `post`: the card had left it out.
std::string LeftOut(const std::string& card, const std::string& race, const std::string& post) {
  std::string out;
  for (std::size_t at = 0; at < card.size();) {
    const std::size_t end = card.find('\n', at);
    const std::string row = card.substr(at, end - at + 1);
    at = end + 1;
    // The race is the first value, the post the ninth.
    std::size_t field = 0;
    for (int comma = 0; comma < 8; ++comma) field = row.find(',', field) + 1;
    const std::string row_post = row.substr(field, row.find(',', field) - field);
    if (!(row.starts_with(race + ",") && row_post == post)) out += row;
  }
  return out;
}

// A dog scratched after the card was written: the race is predicted as if the card had left it
// out. Its top pick (R1's post 1) and a dog of its box (R2's post 3) give the same report as the
// card without them.
TEST(Backtest, AScratchedDogIsPredictedAsIfTheCardHadLeftItOut) {
  const CardDirectory dir;
  commands::CommandOptions options;
  options.json = true;
  const std::string header = "race,first,second,third,win,quiniela,perfecta,trifecta,scratched\n";
  const auto scratched =
      Backtest(dir, SmallCard(),
               header + "R1,3,2,,5.00,6.00,9.00,,1\nR2,4,2,5,8.00,9.00,20.00,70.00,3\n", options);
  ASSERT_EQ(scratched.status, 0) << scratched.err;
  const std::string card = LeftOut(LeftOut(SmallCard(), "R1", "1"), "R2", "3");
  const auto left_out =
      Backtest(dir, card, header + "R1,3,2,,5.00,6.00,9.00,,\nR2,4,2,5,8.00,9.00,20.00,70.00,\n",
               options);
  ASSERT_EQ(left_out.status, 0) << left_out.err;
  EXPECT_EQ(scratched.out, left_out.out);
  // Without post 1, R1's two runners are rated again and one of them is the pick; the
  // baselines count two runners.
  const nlohmann::json report = nlohmann::json::parse(scratched.out);
  EXPECT_EQ(report["bets"][0]["races"], 2);
  EXPECT_DOUBLE_EQ(report["bets"][0]["baseline"].get<double>(), (1.0 / 2 + 1.0 / 4) / 2);

}

// A box of the card's real posts: R2's five dogs at posts 1, 2, 4, 6 and 9.
TEST(Backtest, TheBoxNamesTheRealPosts) {
  std::string card = SmallCard();
  for (const auto& [from, to] : {std::pair(",3,ALPHA THREE", ",4,ALPHA THREE"),
                                 std::pair(",4,ALPHA FOUR", ",6,ALPHA FOUR"),
                                 std::pair(",5,CHARLIE", ",9,CHARLIE")}) {
    const std::size_t r2 = card.find("\nR2,");
    const std::size_t r3 = card.find("\nR3,");
    for (std::size_t at = card.find(from, r2); at < r3; at = card.find(from, at)) {
      card.replace(at, std::string_view(from).size(), to);
    }
  }
  const CardDirectory dir;
  commands::CommandOptions options;
  options.json = true;
  const auto predicted = dir.WithCard(commands::RunPredict, card, options);
  ASSERT_EQ(predicted.status, 0) << predicted.err;
  const nlohmann::json r2 = nlohmann::json::parse(predicted.out)["races"][1];
  for (std::size_t bet : {2u, 3u, 4u}) {
    EXPECT_EQ(r2["picks"][bet]["posts"], nlohmann::json::array({1, 2, 4, 6}));
    EXPECT_EQ(r2["picks"][bet]["text"], "1 - 2 - 4 - 6");
  }
  // The box's tickets are of those posts: 4, 6 and 2 in turn hit its quiniela and trifecta.
  const auto run = Backtest(
      dir, card, "race,first,second,third,quiniela,trifecta\nR2,4,6,2,9.00,60.00\n", options);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["bets"][3]["hits"], 1);
  EXPECT_DOUBLE_EQ(report["bets"][3]["return"].get<double>(), 9.00);
  EXPECT_EQ(report["bets"][5]["hits"], 1);
  EXPECT_DOUBLE_EQ(report["bets"][5]["return"].get<double>(), 60.00);
}

TEST(Backtest, TheStakesImpactOnThePoolsAndNoFigureThatIsNotANumber) {
  const CardDirectory dir;
  const std::string header =
      "race,first,second,third,win,quiniela,perfecta,trifecta,win_pool,quiniela_pool,"
      "perfecta_pool,trifecta_pool\n";
  // R1: the top pick wins 4.20 of a pool of 1000; W = 1640 / 4.20 and the two staked make it
  // 2 x 0.82 x 1002 / (W + 2) = 4.186955. R5: no pools, no money under the stake's impact.
  const std::string results =
      header + "R1,1,2,3,4.20,6.00,10.00,,1000,,,\n" + "R5,2,3,1,8.00,,,,,,,\n";
  commands::CommandOptions options;
  options.json = true;
  options.stake_impact = true;
  const auto run = Backtest(dir, SmallCard(), results, options);
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["stake_impact"], true);
  EXPECT_DOUBLE_EQ(report["take_out"].get<double>(), 0.18);
  const nlohmann::json& top = report["bets"][0];
  EXPECT_EQ(top["races"], 2);
  EXPECT_EQ(top["money_races"], 1);
  EXPECT_NEAR(top["return"].get<double>(), 4.186955, 1e-6);
  const auto text = Backtest(dir, SmallCard(), results, [] {
    commands::CommandOptions text_options;
    text_options.stake_impact = true;
    return text_options;
  }());
  EXPECT_NE(
      text.out.find("money, 2 a ticket, each bet's tickets added to its pools (take-out 18 %)\n"),
      std::string::npos)
      << text.out;

  // The largest pay-offs and pools taken, every bet and margin band with or without races: the
  // text, the JSON and the chart show numbers only.
  const std::string largest = header +
                              "R1,1,2,3,1000000,1000000,1000000,,1000000000000,1000000000000,"
                              "1000000000000,1000000000000\n"
                              "R2,1,2,3,0,1000000,0,1000000,0,0,0,0\n";
  for (const bool stake : {false, true}) {
    for (const bool json : {false, true}) {
      commands::CommandOptions each;
      each.json = json;
      each.stake_impact = stake;
      each.svg = dir.File("chart.svg").string();
      const auto shown = Backtest(dir, SmallCard(), largest, each);
      ASSERT_EQ(shown.status, 0) << shown.err;
      for (const std::string& output : {shown.out, dir.Read("chart.svg")}) {
        for (const char* word : {"inf", "nan", "null", "NaN", "Inf"}) {
          EXPECT_EQ(output.find(word), std::string::npos) << word << " in " << output;
        }
      }
      if (!json) {
        EXPECT_LE(Widest(shown.out), 80u) << shown.out;
      }
    }
  }
}

}  // namespace
