// On 2000 simulated races, where ability is known to exist: the card reads and imports whole,
// the handicapper's top pick wins more often than a dog drawn at random and the dog it rates
// worst less often, and every figure of backtest is the one worked out here from the card, the
// results and predict's picks. The public bets the true chances, so no rule can beat it: neither
// the top pick's nor the favourite's return lies above the take-out's loss. The races with a
// scratch or a dead heat are given backtest without their result (their refunds and shares are
// the backtest's own tests' to work out by hand).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include "cards/card_reader.h"
#include "cards/csv_reader.h"
#include "reports/wilson_interval.h"
#include "base/cp437.h"
#include "simulate_fixture.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using simulate_testing::Handicapper;
using testing_support::FileBytes;

// Simulates one large set of races, runs predict and backtest on it, and tests their answers
// against the card and results files. SetUpTestSuite does the slow runs once and keeps everything
// in data_; the tests only read it through data() and Bet(), so they do not depend on each other's
// order. The last test recomputes the bets from the raw files and predict's picks, then compares
// its totals with backtest's JSON.
constexpr long kRaces = 2000;

struct Result {
  int first = 0, second = 0, third = 0;
  double payoff[4] = {};  // win, quiniela, perfecta, trifecta
};

// The simulated directory, what predict and backtest said of it, and its results, made once
// for the tests of this program.
struct Simulated {
  testing_support::TempDir dir;
  std::filesystem::path out = dir.path() / "out";
  std::filesystem::path results_file = dir.path() / "results.csv";  // without the left out
  long left_out = 0;  // races with a scratch or a dead heat, given no result
  json predicted;  // predict's races
  json backtest;
  std::map<std::string, Result> results;
  std::map<std::string, std::set<int>> card_posts;  // race: its posts, from card.csv
  std::map<std::string, int> favourites;  // race: the post of the lowest odds, from card.csv
};

// Each record of a CSV text after its header, by the header's names.
std::vector<std::map<std::string, std::string>> Rows(const std::string& text) {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  cards::CsvParser parser([&](const cards::CsvRecord& record) {
    // The first record becomes the header and yields no row; later records are keyed by it and
    // must be at least as wide.
    if (header.empty()) {
      header.assign(record.values.begin(), record.values.end());
      return true;
    }
    auto& row = rows.emplace_back();
    for (std::size_t c = 0; c < header.size(); ++c) row[header[c]] = record.values[c];
    return true;
  });
  parser.Feed(text);
  EXPECT_FALSE(parser.Finish());
  return rows;
}

// The rows of a results text but those of the races with a scratch or a dead heat, counted
// (simulate quotes no field: its values are split at the commas).
std::string Plain(const std::string& text, long& left_out) {
  std::string plain;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at) + 1;
    const std::string row = text.substr(at, end - at);
    at = end;
    std::vector<std::string> fields;
    for (std::size_t from = 0, comma; from <= row.size(); from = comma + 1) {
      comma = std::min(row.find(',', from), row.size());
      fields.push_back(row.substr(from, comma - from));
    }
    const bool dead_heat = (fields[1] + fields[2] + fields[3]).find('/') != std::string::npos;
    // The header passes; "scratched" is the ninth column.
    if (plain.empty() || (fields[8].empty() && !dead_heat)) {
      plain += row;
    } else {
      ++left_out;
    }
  }
  return plain;
}

class SimulatedRaces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = std::make_unique<Simulated>();
    Simulated& s = *data_;
    const auto simulated = simulate_testing::Simulate(kRaces, s.out, {"--public", "efficient"});
    ASSERT_EQ(simulated.exit_status, 0) << simulated.err;
    std::ofstream(s.results_file, std::ios::binary)
        << Plain(FileBytes(s.out / "results.csv"), s.left_out);
    const std::string card = (s.out / "card.csv").string();
    const std::string results = s.results_file.string();
    const auto predicted = Handicapper({"predict", card, "--json", "--dir", s.out.string()});
    ASSERT_EQ(predicted.exit_status, 0) << predicted.err;
    s.predicted = json::parse(predicted.out)["races"];
    const auto backtest =
        Handicapper({"backtest", card, results, "--json", "--dir", s.out.string()});
    ASSERT_EQ(backtest.exit_status, 0) << backtest.err;
    s.backtest = json::parse(backtest.out);
    for (const auto& row : Rows(FileBytes(s.results_file))) {
      Result& result = s.results[row.at("race")];
      result.first = std::stoi(row.at("first"));
      result.second = std::stoi(row.at("second"));
      result.third = std::stoi(row.at("third"));
      int k = 0;
      for (const char* pool : {"win", "quiniela", "perfecta", "trifecta"}) {
        result.payoff[k++] = std::stod(row.at(pool));
      }
    }
    std::map<std::string, double> lowest;
    for (const auto& row : Rows(FileBytes(s.out / "card.csv"))) {
      const int post = std::stoi(row.at("post"));
      s.card_posts[row.at("race")].insert(post);
      if (row.at("odds").empty()) continue;
      const double odds = std::stod(row.at("odds"));
      if (!lowest.contains(row.at("race")) || odds < lowest[row.at("race")]) {
        lowest[row.at("race")] = odds;
        s.favourites[row.at("race")] = post;
      }
    }
  }
  static void TearDownTestSuite() { data_.reset(); }

  static const Simulated& data() { return *data_; }

  // The reference points into data_ and holds until the suite is torn down. An unknown name
  // throws, which fails the test with that name as the message.
  static const json& Bet(const char* name) {
    for (const json& bet : data().backtest["bets"]) {
      if (bet["bet"] == name) return bet;
    }
    throw std::runtime_error(name);
  }

 private:
  static std::unique_ptr<Simulated> data_;
};

std::unique_ptr<Simulated> SimulatedRaces::data_;

TEST_F(SimulatedRaces, TheCardIsAcceptedByTheCardReaderAndImportedWhole) {
  cards::RefusalReport report("card.csv");
  long dogs = 0;
  const cards::CardSummary summary = cards::ReadCard(
      (data().out / "card.csv").string(), report, UnicodeToCp437,
      [&](const cards::CardRace& race) { dogs += race.race.DogCount; });
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(summary.races, kRaces);
  EXPECT_EQ(summary.dogs, dogs);
  EXPECT_EQ(data().predicted.size(), static_cast<std::size_t>(kRaces));
  EXPECT_EQ(data().results.size(), static_cast<std::size_t>(kRaces - data().left_out));
  EXPECT_GT(data().left_out, 0) << "some races with a scratch or a dead heat";
  EXPECT_LT(data().left_out, kRaces / 20);

  // The dogs have names of their own, so every one is new to the index.
  const testing_support::TempDir copy;
  std::filesystem::copy(data().out, copy.path() / "dir");
  const auto imported = Handicapper({"import", (data().out / "card.csv").string(), "--dir",
                                     (copy.path() / "dir").string()});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  const std::string count = std::to_string(dogs);
  EXPECT_EQ(imported.out, "Read 2000 races and " + count + " dogs: " + count +
                              " new to the index, 0 already in it\n");
}

TEST_F(SimulatedRaces, TheTopPickBeatsRandomAndTheDogRatedWorstLosesToIt) {
  const json& top = Bet("top_pick");
  const long races = kRaces - data().left_out;
  EXPECT_EQ(top["races"], races);
  EXPECT_GT(top["interval"][0].get<double>(), top["baseline"].get<double>()) << top.dump();

  // The ranking turned round: the dog with the lowest final score is the pick.
  long hits = 0;
  double chance = 0;
  for (const json& race : data().predicted) {
    if (!data().results.contains(race["race"])) continue;
    const json& dogs = race["dogs"];
    const auto worst = std::min_element(dogs.begin(), dogs.end(), [](const json& a, const json& b) {
      return a["final_score"].get<double>() < b["final_score"].get<double>();
    });
    hits += (*worst)["post"] == data().results.at(race["race"]).first;
    chance += 1.0 / static_cast<double>(dogs.size());
  }
  const double baseline = chance / static_cast<double>(races);
  const auto interval = reports::WilsonInterval(hits, races);
  ASSERT_TRUE(interval);
  EXPECT_LT(interval->high, baseline) << hits << " of " << races << " against " << baseline;
}

// The pick of the bet named.
const json& Pick(const json& race, const char* bet) {
  for (const json& pick : race["picks"]) {
    if (pick["bet"] == bet) return pick;
  }
  throw std::runtime_error(bet);
}

// Sums over the races in which a bet was made; rates are formed only at the end. chance adds up
// one probability per race.
struct Worked {
  long races = 0, hits = 0;
  double chance = 0, cost = 0, returned = 0;
};

TEST_F(SimulatedRaces, BacktestsFiguresAreThoseWorkedOutFromTheCardTheResultsAndThePicks) {
  enum { kTop, kQuinielaKey, kPerfectaKey, kQuinielaBox, kPerfectaBox, kTrifectaBox, kFavourite };
  const char* names[] = {"top_pick",     "quiniela_key", "perfecta_key", "quiniela_box",
                         "perfecta_box", "trifecta_box", "favourite"};
  const int pool_of[] = {0, 1, 2, 1, 2, 3, 0};
  Worked worked[7];
  for (const json& race : data().predicted) {
    const std::string name = race["race"];
    if (!data().results.contains(name)) continue;
    const Result& result = data().results.at(name);
    const long n = static_cast<long>(data().card_posts.at(name).size());
    ASSERT_EQ(static_cast<long>(race["dogs"].size()), n) << name;
    const int top = race["ranking"][0]["post"];
    const std::vector<int> box = Pick(race, "quiniela_box")["posts"];
    EXPECT_EQ(Pick(race, "quiniela_box")["text"] == "No Bet", box.empty());
    const auto boxed = [&](int post) {
      return std::find(box.begin(), box.end(), post) != box.end();
    };
    const long k = static_cast<long>(box.size());
    const bool top_in_two = top == result.first || top == result.second;
    struct Made {
      bool made;
      long tickets, possible;
      bool hit;
    };
    const Made made[] = {
        {true, 1, n, top == result.first},
        {!Pick(race, "quiniela_key")["posts"].empty(), n - 1, n * (n - 1) / 2, top_in_two},
        {!Pick(race, "perfecta_key")["posts"].empty(), 2 * (n - 1), n * (n - 1), top_in_two},
        {k > 0, k * (k - 1) / 2, n * (n - 1) / 2, boxed(result.first) && boxed(result.second)},
        {k > 0, k * (k - 1), n * (n - 1), boxed(result.first) && boxed(result.second)},
        {!Pick(race, "trifecta_box")["posts"].empty(), k * (k - 1) * (k - 2), n * (n - 1) * (n - 2),
         boxed(result.first) && boxed(result.second) && boxed(result.third)},
        // The lowest odds of the card, every runner's given.
        {true, 1, n, data().favourites.at(name) == result.first},
    };
    for (int bet = kTop; bet <= kFavourite; ++bet) {
      if (!made[bet].made) continue;
      Worked& w = worked[bet];
      ++w.races;
      w.hits += made[bet].hit;
      w.chance += static_cast<double>(made[bet].tickets) / static_cast<double>(made[bet].possible);
      w.cost += 2.0 * static_cast<double>(made[bet].tickets);
      if (made[bet].hit) w.returned += result.payoff[pool_of[bet]];
    }
  }
  EXPECT_EQ(data().backtest["races"], kRaces - data().left_out);
  EXPECT_EQ(data().backtest["skipped"], data().left_out);
  for (int bet = kTop; bet <= kFavourite; ++bet) {
    const Worked& w = worked[bet];
    const json& reported = Bet(names[bet]);
    SCOPED_TRACE(reported.dump());
    ASSERT_GT(w.races, 0) << names[bet];
    EXPECT_EQ(reported["races"], w.races);
    EXPECT_EQ(reported["hits"], w.hits);
    EXPECT_NEAR(reported["hit_rate"].get<double>(), static_cast<double>(w.hits) / w.races, 1e-12);
    EXPECT_NEAR(reported["baseline"].get<double>(), w.chance / w.races, 1e-12);
    EXPECT_EQ(reported["money_races"], w.races);
    EXPECT_NEAR(reported["cost"].get<double>(), w.cost, 1e-6);
    EXPECT_NEAR(reported["return"].get<double>(), w.returned, 1e-6);
    EXPECT_NEAR(reported["roi"].get<double>(), (w.returned - w.cost) / w.cost, 1e-12);
  }
  // Against the true chances every rule loses the take-out on average: the interval of the
  // return on investment holds 18 % lost, or lies below it.
  for (const char* bet : {"top_pick", "favourite"}) {
    EXPECT_LE(Bet(bet)["roi_interval"][0].get<double>(), -0.18) << Bet(bet).dump();
  }
}

}  // namespace
