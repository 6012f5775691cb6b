// On 2000 simulated races, where ability is known to exist: the card reads and imports whole,
// the handicapper's top pick wins more often than a dog drawn at random and the dog it rates
// worst less often, and every figure of backtest is the one worked out here from the card, the
// results and predict's picks. The readers here take the card without today's odds and the
// results without scratches, dead heats and pools, and the posts of a race as 1, 2, ...: so the
// files are given to them without the odds column, without the races that leave a post out, and
// with no result for a race with a scratch or a dead heat.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "cards/card_reader.h"
#include "cards/csv_reader.h"
#include "reports/wilson_interval.h"
#include "platform/cp437.h"
#include "simulate_fixture.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using simulate_testing::Handicapper;
using testing_support::FileBytes;

constexpr long kRaces = 2000;

struct Result {
  std::string first, second, third;
  double payoff[4] = {};  // win, quiniela, perfecta, trifecta
};

// The simulated directory, what predict and backtest said of it, and its results, made once
// for the tests of this program.
struct Simulated {
  testing_support::TempDir dir;
  std::filesystem::path out = dir.path() / "out";
  std::filesystem::path card_file = dir.path() / "card.csv";  // as the readers here take them
  std::filesystem::path results_file = dir.path() / "results.csv";
  long races = 0;     // in the card given
  long left_out = 0;  // of those, races given no result
  json predicted;
  json backtest;
  std::map<std::string, Result> results;
  std::map<std::string, std::set<std::string>> card_posts;  // race: its posts, from card.csv
};

// Each record of a CSV text after its header, by the header's names.
std::vector<std::map<std::string, std::string>> Rows(const std::string& text) {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  cards::CsvParser parser([&](const cards::CsvRecord& record) {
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

// A record of a CSV text, its values found by the header's names.
class Record {
 public:
  Record(const std::map<std::string, std::size_t>& columns, const std::vector<std::string>& values)
      : columns_(columns), values_(values) {}
  const std::string& at(const std::string& name) const { return values_[columns_.at(name)]; }

 private:
  const std::map<std::string, std::size_t>& columns_;
  const std::vector<std::string>& values_;
};

// The records of a CSV text that `keep` keeps, with the columns `drop` names left out, as CSV
// again (simulate quotes no field).
std::string Kept(const std::string& text, const std::set<std::string>& drop,
                 const std::function<bool(const Record&)>& keep) {
  std::vector<std::string> header;
  std::map<std::string, std::size_t> columns;
  std::string kept;
  const auto put = [&](const std::vector<std::string>& values) {
    std::string row;
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (drop.contains(header[c])) continue;
      if (!row.empty()) row += ',';
      row += values[c];
    }
    kept += row + "\r\n";
  };
  cards::CsvParser parser([&](const cards::CsvRecord& record) {
    const std::vector<std::string> values(record.values.begin(), record.values.end());
    if (header.empty()) {
      header = values;
      for (std::size_t c = 0; c < header.size(); ++c) columns[header[c]] = c;
      put(values);
      return true;
    }
    if (keep(Record(columns, values))) put(values);
    return true;
  });
  parser.Feed(text);
  EXPECT_FALSE(parser.Finish());
  return kept;
}

class SimulatedRaces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = std::make_unique<Simulated>();
    Simulated& s = *data_;
    const auto simulated = simulate_testing::Simulate(kRaces, s.out);
    ASSERT_EQ(simulated.exit_status, 0) << simulated.err;
    // The races whose posts are not 1 .. n, from their last dog's post.
    const std::string simulated_card = FileBytes(s.out / "card.csv");
    std::map<std::string, std::set<int>> posts;
    Kept(simulated_card, {}, [&](const Record& row) {
      posts[row.at("race")].insert(std::stoi(row.at("post")));
      return false;
    });
    std::set<std::string> gaps;
    for (const auto& [race, its] : posts) {
      if (*its.rbegin() != static_cast<int>(its.size())) gaps.insert(race);
    }
    s.races = static_cast<long>(posts.size() - gaps.size());
    const auto consecutive = [&](const Record& row) { return !gaps.contains(row.at("race")); };
    std::ofstream(s.card_file, std::ios::binary) << Kept(simulated_card, {"odds"}, consecutive);
    std::ofstream(s.results_file, std::ios::binary)
        << Kept(FileBytes(s.out / "results.csv"),
                {"scratched", "win_pool", "quiniela_pool", "perfecta_pool", "trifecta_pool"},
                [&](const Record& row) {
                  if (!consecutive(row)) return false;
                  const bool plain = row.at("scratched").empty() &&
                                     row.at("first").find('/') == std::string::npos &&
                                     row.at("second").find('/') == std::string::npos &&
                                     row.at("third").find('/') == std::string::npos &&
                                     !row.at("second").empty() && !row.at("third").empty();
                  s.left_out += !plain;
                  return plain;
                });
    const std::string card = s.card_file.string();
    const std::string results = s.results_file.string();
    const auto predicted = Handicapper({"predict", card, "--json", "--dir", s.out.string()});
    ASSERT_EQ(predicted.exit_status, 0) << predicted.err;
    s.predicted = json::parse(predicted.out);
    const auto backtest =
        Handicapper({"backtest", card, results, "--json", "--dir", s.out.string()});
    ASSERT_EQ(backtest.exit_status, 0) << backtest.err;
    s.backtest = json::parse(backtest.out);
    for (const auto& row : Rows(FileBytes(s.results_file))) {
      Result& result = s.results[row.at("race")];
      result.first = row.at("first");
      result.second = row.at("second");
      result.third = row.at("third");
      int k = 0;
      for (const char* pool : {"win", "quiniela", "perfecta", "trifecta"}) {
        result.payoff[k++] = std::stod(row.at(pool));
      }
    }
    for (const auto& row : Rows(FileBytes(s.card_file))) {
      s.card_posts[row.at("race")].insert(row.at("post"));
    }
  }
  static void TearDownTestSuite() { data_.reset(); }

  static const Simulated& data() { return *data_; }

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
      data().card_file.string(), report, platform::UnicodeToCp437,
      [&](const cards::CardRace& race) { dogs += race.race.DogCount; });
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(summary.races, data().races);
  EXPECT_GT(data().races, kRaces - kRaces / 20) << "races that leave no post out";
  EXPECT_EQ(summary.dogs, dogs);
  EXPECT_EQ(data().predicted.size(), static_cast<std::size_t>(data().races));
  EXPECT_EQ(data().results.size(), static_cast<std::size_t>(data().races - data().left_out));
  EXPECT_LT(data().left_out, kRaces / 20) << "races with a scratch or a dead heat";

  // The dogs have names of their own, so every one is new to the index.
  const testing_support::TempDir copy;
  std::filesystem::copy(data().out, copy.path() / "dir");
  const auto imported = Handicapper({"import", data().card_file.string(), "--dir",
                                     (copy.path() / "dir").string()});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  const std::string count = std::to_string(dogs);
  EXPECT_EQ(imported.out, "Read " + std::to_string(data().races) + " races and " + count +
                              " dogs: " + count +
                              " new to the index, 0 already in it\n");
}

TEST_F(SimulatedRaces, TheTopPickBeatsRandomAndTheDogRatedWorstLosesToIt) {
  const json& top = Bet("top_pick");
  const long races = data().races - data().left_out;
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

// The posts of a box as the picks write it, "1 - 4 - 2"; none for "No Bet".
std::vector<std::string> BoxPosts(const std::string& box) {
  std::vector<std::string> posts;
  if (box == "No Bet") return posts;
  for (std::size_t at = 0; at < box.size(); at = box.find_first_not_of(" -", at)) {
    const std::size_t end = std::min(box.find(' ', at), box.size());
    posts.push_back(box.substr(at, end - at));
    if (end == box.size()) break;
    at = end;
  }
  return posts;
}

struct Worked {
  long races = 0, hits = 0;
  double chance = 0, cost = 0, returned = 0;
};

TEST_F(SimulatedRaces, BacktestsFiguresAreThoseWorkedOutFromTheCardTheResultsAndThePicks) {
  enum { kTop, kQuinielaKey, kPerfectaKey, kQuinielaBox, kPerfectaBox, kTrifectaBox };
  const char* names[] = {"top_pick",    "quiniela_key", "perfecta_key",
                         "quiniela_box", "perfecta_box", "trifecta_box"};
  const int pool_of[] = {0, 1, 2, 1, 2, 3};
  Worked worked[6];
  for (const json& race : data().predicted) {
    const std::string name = race["race"];
    if (!data().results.contains(name)) continue;
    const Result& result = data().results.at(name);
    const long n = static_cast<long>(data().card_posts.at(name).size());
    ASSERT_EQ(static_cast<long>(race["dogs"].size()), n) << name;
    const std::string top = race["ranking"][0]["post"];
    const json& picks = race["picks"];
    const std::vector<std::string> box = BoxPosts(picks["quiniela_box"]);
    const auto boxed = [&](const std::string& post) {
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
        {picks["quiniela_key"] != "No Bet", n - 1, n * (n - 1) / 2, top_in_two},
        {picks["perfecta_key"] != "No Bet", 2 * (n - 1), n * (n - 1), top_in_two},
        {k > 0, k * (k - 1) / 2, n * (n - 1) / 2, boxed(result.first) && boxed(result.second)},
        {k > 0, k * (k - 1), n * (n - 1), boxed(result.first) && boxed(result.second)},
        {picks["trifecta_box"] != "No Bet", k * (k - 1) * (k - 2), n * (n - 1) * (n - 2),
         boxed(result.first) && boxed(result.second) && boxed(result.third)},
    };
    for (int bet = kTop; bet <= kTrifectaBox; ++bet) {
      if (!made[bet].made) continue;
      Worked& w = worked[bet];
      ++w.races;
      w.hits += made[bet].hit;
      w.chance += static_cast<double>(made[bet].tickets) / static_cast<double>(made[bet].possible);
      w.cost += 2.0 * static_cast<double>(made[bet].tickets);
      if (made[bet].hit) w.returned += result.payoff[pool_of[bet]];
    }
  }
  EXPECT_EQ(data().backtest["races"], data().races - data().left_out);
  EXPECT_EQ(data().backtest["skipped"], data().left_out);
  for (int bet = kTop; bet <= kTrifectaBox; ++bet) {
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
}

}  // namespace
