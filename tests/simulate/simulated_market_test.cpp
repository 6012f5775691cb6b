// The simulated market on 20,000 races of the test's own seeds, read from the rows simulate
// writes into its card, results and truth files with the test's own small reader, so that no
// reader of the program's is needed: the public is calibrated (a dog holding the share s of the
// win pool wins with the chance s), misjudges about as much as real pools do, knows more than
// the card's past odds, and with the true chances in its place pays back exactly what the
// take-out leaves; the true chances sum to 1 and come true; scratches and dead heats come at
// their rates and are written whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cards/card_reader.h"
#include "simulate/simulated_files.h"
#include "simulate/simulation.h"

namespace {

using namespace simulate;

constexpr std::uint64_t kRaces = 20000;

// The fields of a line, into `fields` (kept from line to line, so that it is not made anew).
void Split(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t at = 0;
  for (std::size_t comma; (comma = line.find(',', at)) != std::string_view::npos; at = comma + 1) {
    fields.push_back(line.substr(at, comma - at));
  }
  fields.push_back(line.substr(at));
}

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  Split(line, fields);
  return fields;
}

// The lines of a text of CRLF lines.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A header's column by name.
std::size_t Column(std::string_view header, std::string_view name) {
  const std::vector<std::string_view> names = Split(Lines(header)[0]);
  const auto found = std::find(names.begin(), names.end(), name);
  EXPECT_NE(found, names.end()) << name;
  return static_cast<std::size_t>(found - names.begin());
}

std::vector<std::string_view> Parts(std::string_view field) {
  std::vector<std::string_view> parts;
  if (field.empty()) return parts;
  std::size_t at = 0;
  for (std::size_t slash; (slash = field.find('/', at)) != std::string_view::npos; at = slash + 1) {
    parts.push_back(field.substr(at, slash - at));
  }
  parts.push_back(field.substr(at));
  return parts;
}

double Number(std::string_view text) {
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
  return value;
}

int Post(std::string_view text) { return static_cast<int>(Number(text)); }

struct Runner {
  int post = 0;
  double share = 0;    // of the win pool, from the board's odds
  double odds = 0;
  double past = 0;     // the mean chance its lines' past odds gave it
  double won = 0;      // 1, or 1/2 in a dead heat for first
  double chance = -1;  // the truth, where written
};

struct Race {
  std::vector<Runner> runners;
  std::vector<double> win_payoffs;  // in the order of the dead-heated posts
  std::vector<int> firsts;
};

// What the tests look at, gathered as the batches come.
struct Market {
  std::vector<Race> races;
  long dogs = 0, scratched_after = 0, posts_left_out = 0, dead_heats = 0;
  long card_rows = 0;
  std::unordered_set<std::string> names;
  long name_repeats = 0;
  std::vector<std::string> faults;  // rows that break the files' form
  double truth_worst = 0;           // the most a race's true chances miss 1 by
};

// Gathers a simulation's rows; the headers name the columns.
class Reader {
 public:
  explicit Reader(Market& market)
      : market_(market),
        race_(Column(CardHeader(), "race")),
        post_(Column(CardHeader(), "post")),
        name_(Column(CardHeader(), "name")),
        odds_(Column(CardHeader(), "odds")),
        past_odds_(Column(CardHeader(), "pp_odds")),
        line_(Column(CardHeader(), "line")) {}

  // The card's rows come race by race and, within a race, dog by dog, in post order; the
  // results' and the truth's rows race by race in the same order.
  void Batch(const SimulatedBatch& batch) {
    const std::vector<std::string_view> results = Lines(batch.results);
    const std::vector<std::string_view> truth_lines = Lines(batch.truth);
    std::size_t truth_at = 0;
    std::size_t result_at = 0;
    std::string_view race_name;
    std::map<int, Runner> dogs;  // of the race being read, by post
    std::map<int, long> lines_of;
    const auto finish_race = [&] {
      if (race_name.empty()) return;
      ASSERT_LT(result_at, results.size());
      const std::vector<std::string_view> f = Split(results[result_at]);
      ASSERT_EQ(f.size(), 13u) << results[result_at];
      ASSERT_EQ(f[0], race_name);
      std::map<int, double> truth;
      for (; truth_at < truth_lines.size(); ++truth_at) {
        Split(truth_lines[truth_at], fields_);
        if (fields_[0] != race_name) break;
        truth[Post(fields_[1])] = Number(fields_[2]);
      }
      for (auto& [post, runner] : dogs) runner.past /= static_cast<double>(lines_of[post]);
      Result(f, dogs, truth, results[result_at]);
      ++result_at;
    };
    for (std::string_view line : Lines(batch.card)) {
      ++market_.card_rows;
      if (line.find('"') != std::string_view::npos) Fault("a quoted field", line);
      Split(line, fields_);
      if (fields_[race_] != race_name) {
        finish_race();
        race_name = fields_[race_];
        dogs.clear();
        lines_of.clear();
      }
      const int post = Post(fields_[post_]);
      Runner& runner = dogs[post];
      runner.post = post;
      if (fields_[line_] == "1") {
        if (!market_.names.insert(std::string(fields_[name_])).second) ++market_.name_repeats;
      }
      runner.odds = fields_[odds_].empty() ? 0 : Number(fields_[odds_]);
      if (!fields_[past_odds_].empty()) {
        runner.past += 1 / (Number(fields_[past_odds_]) + 1);
        ++lines_of[post];
      }
    }
    finish_race();
    EXPECT_EQ(result_at, results.size());
  }

 private:
  void Fault(std::string_view what, std::string_view line) {
    market_.faults.push_back(std::string(what) + ": " + std::string(line));
  }

  void Result(const std::vector<std::string_view>& f,
              std::map<int, Runner>& dogs, const std::map<int, double>& truth,
              std::string_view line) {
    Race race;
    market_.dogs += static_cast<long>(dogs.size());
    // A post left out: the dogs' posts are not 1 .. n.
    if (dogs.rbegin()->first != static_cast<int>(dogs.size())) ++market_.posts_left_out;
    const std::vector<std::string_view> scratched = Parts(f[8]);
    if (!scratched.empty()) {
      ++market_.scratched_after;
      const int post = Post(scratched[0]);
      if (scratched.size() != 1 || !dogs.contains(post) || dogs[post].odds != 0) {
        Fault("a scratch not on the card or with odds", line);
      }
      if (truth.contains(post)) Fault("a scratched dog's true chance", line);
    }
    double inverse = 0;
    for (const auto& [post, runner] : dogs) inverse += runner.odds > 0 ? 1 / (runner.odds + 1) : 0;
    double truth_sum = 0;
    for (const auto& [post, runner] : dogs) {
      if (runner.odds == 0) {
        if (scratched.empty() || Post(scratched[0]) != post) {
          Fault("a runner without odds", line);
        }
        continue;
      }
      Runner copy = runner;
      copy.share = 1 / (runner.odds + 1) / inverse;
      if (truth.contains(post)) {
        copy.chance = truth.at(post);
        truth_sum += copy.chance;
      }
      race.runners.push_back(copy);
    }
    if (!truth.empty()) market_.truth_worst = std::max(market_.truth_worst, std::fabs(truth_sum - 1));
    // The places: a dead heat is two posts, and the place after it (if it is not third) empty.
    int dead_heat = 0;
    for (int place = 0; place < 3; ++place) {
      const std::vector<std::string_view> posts = Parts(f[1 + static_cast<std::size_t>(place)]);
      if (posts.size() == 2) {
        dead_heat = place + 1;
        if (Post(posts[0]) >= Post(posts[1])) {
          Fault("a dead heat's posts not rising", line);
        }
      } else if (posts.empty() != (dead_heat == place && dead_heat > 0)) {
        Fault("a place empty or filled against the dead heat", line);
      }
    }
    if (dead_heat > 0) ++market_.dead_heats;
    // One pay-off for each winning ticket the dead heat makes.
    const std::size_t expected[4][4] = {
        {1, 1, 1, 1}, {2, 1, 2, 2}, {1, 2, 2, 2}, {1, 1, 1, 2}};  // by dead heat, by pool
    for (std::size_t pool = 0; pool < 4; ++pool) {
      if (Parts(f[4 + pool]).size() != expected[dead_heat][pool]) {
        Fault("pay-offs against the dead heat", line);
      }
    }
    for (std::size_t pool = 9; pool < 13; ++pool) {
      if (f[pool].empty() || Number(f[pool]) <= 0) Fault("a pool without a size", line);
    }
    for (std::string_view post : Parts(f[1])) race.firsts.push_back(Post(post));
    for (std::string_view payoff : Parts(f[4])) race.win_payoffs.push_back(Number(payoff));
    for (Runner& runner : race.runners) {
      if (std::count(race.firsts.begin(), race.firsts.end(), runner.post) > 0) {
        runner.won = 1.0 / static_cast<double>(race.firsts.size());
      }
    }
    // With no dead heat a winner's 2-unit ticket pays what its odds say, to the cents cut off
    // (where the board did not hold them within its least and greatest).
    if (dead_heat != 1) {
      for (const Runner& runner : race.runners) {
        if (runner.won > 0 && runner.odds > 0.05 && runner.odds < 999.99 &&
            std::fabs(race.win_payoffs[0] - 2 * (runner.odds + 1)) > 0.021) {
          Fault("a win pay-off against the board's odds", line);
        }
      }
    }
    market_.races.push_back(std::move(race));
  }

  Market& market_;
  std::size_t race_, post_, name_, odds_, past_odds_, line_;
  std::vector<std::string_view> fields_;
};

Market Simulated(std::uint64_t seed, PublicSetting public_setting, bool truth) {
  Market market;
  Reader reader(market);
  RunSimulation({kRaces, seed, public_setting, truth}, cards::CardReading::CardThreads(),
                [&](SimulatedBatch& batch) {
    reader.Batch(batch);
    return true;
  });
  return market;
}

// The seeds are the test's own. A calibrated public still puts one of ten deciles beyond 2.5
// standard deviations for about one seed in eight, by chance alone: a new model may need a new
// seed, never a wider bound.
struct Markets {
  Market reading = Simulated(2028, {}, true);
  Market efficient = Simulated(2026, {.efficient = true}, false);
};

class SimulatedMarket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { markets_ = std::make_unique<Markets>(); }
  static void TearDownTestSuite() { markets_.reset(); }
  static const Market& Reading() { return markets_->reading; }
  static const Market& Efficient() { return markets_->efficient; }

 private:
  static std::unique_ptr<Markets> markets_;
};

std::unique_ptr<Markets> SimulatedMarket::markets_;

// The slope of the conditional logit of the winner on the log of each runner's share, by
// Newton's method: 1 where the shares are the chances.
double LogitSlope(const Market& market) {
  double slope = 1;
  for (int step = 0; step < 25; ++step) {
    double gradient = 0, information = 0;
    for (const Race& race : market.races) {
      double total = 0, mean = 0, square = 0, won = 0, won_log = 0;
      for (const Runner& r : race.runners) total += std::pow(r.share, slope);
      for (const Runner& r : race.runners) {
        const double p = std::pow(r.share, slope) / total;
        const double x = std::log(r.share);
        mean += p * x;
        square += p * x * x;
        won += r.won;
        won_log += r.won * x;
      }
      gradient += won_log - won * mean;
      information += won * (square - mean * mean);
    }
    slope += gradient / information;
    if (std::fabs(gradient / information) < 1e-12) break;
  }
  return slope;
}

// For each tenth of the runners by `chance`: how far the wins lie from the chances' sum, in
// standard deviations.
std::vector<double> DecileZ(const Market& market, double Runner::*chance) {
  std::vector<const Runner*> runners;
  for (const Race& race : market.races) {
    for (const Runner& r : race.runners) runners.push_back(&r);
  }
  std::sort(runners.begin(), runners.end(),
            [&](const Runner* a, const Runner* b) { return a->*chance < b->*chance; });
  std::vector<double> z;
  for (std::size_t decile = 0; decile < 10; ++decile) {
    double expected = 0, variance = 0, won = 0;
    for (std::size_t k = decile * runners.size() / 10; k < (decile + 1) * runners.size() / 10; ++k) {
      const double p = runners[k]->*chance;
      expected += p;
      variance += p * (1 - p);
      won += runners[k]->won;
    }
    z.push_back((won - expected) / std::sqrt(variance));
  }
  return z;
}

TEST_F(SimulatedMarket, TheFilesAreWholeAndScratchesAndDeadHeatsComeAtTheirRates) {
  const Market& m = Reading();
  ASSERT_EQ(m.races.size(), kRaces);
  EXPECT_TRUE(m.faults.empty()) << m.faults.size() << " faults, the first: " << m.faults[0];
  EXPECT_EQ(m.name_repeats, 0) << "every dog has a name of its own";
  // About 3 % of the races lose a dog, as often before the card as after.
  EXPECT_GT(m.scratched_after, kRaces * 10 / 1000);
  EXPECT_LT(m.scratched_after, kRaces * 20 / 1000);
  EXPECT_GT(m.posts_left_out, kRaces * 10 / 1000);
  EXPECT_LT(m.posts_left_out, kRaces * 20 / 1000);
  // A few dead heats in a thousand races.
  EXPECT_GT(m.dead_heats, kRaces * 2 / 1000);
  EXPECT_LT(m.dead_heats, kRaces * 9 / 1000);
}

TEST_F(SimulatedMarket, ADogHoldingTheShareSOfTheWinPoolWinsWithTheChanceS) {
  const double slope = LogitSlope(Reading());
  EXPECT_GE(slope, 0.97);
  EXPECT_LE(slope, 1.03);
  const std::vector<double> z = DecileZ(Reading(), &Runner::share);
  for (std::size_t decile = 0; decile < z.size(); ++decile) {
    EXPECT_LE(std::fabs(z[decile]), 2.5) << "decile " << decile + 1 << " of the shares";
  }
}

TEST_F(SimulatedMarket, ThePublicMisjudgesAsRealPoolsDoButKnowsMoreThanThePastOdds) {
  double log_likelihood = 0, uniform = 0;
  long favourite = 0, past_favourite = 0;
  for (const Race& race : Reading().races) {
    const auto wins = [&](const Runner& r) { return r.won; };
    for (const Runner& r : race.runners) log_likelihood += r.won * std::log(r.share);
    uniform += std::log(1.0 / static_cast<double>(race.runners.size()));
    // The lowest odds, ties to the lower post; the best mean past chance.
    const Runner& today = *std::min_element(race.runners.begin(), race.runners.end(),
                                            [](const Runner& a, const Runner& b) {
                                              return a.odds < b.odds;
                                            });
    const Runner& past = *std::max_element(race.runners.begin(), race.runners.end(),
                                           [](const Runner& a, const Runner& b) {
                                             return a.past < b.past;
                                           });
    favourite += wins(today) > 0;
    past_favourite += wins(past) > 0;
  }
  const double pseudo_r2 = 1 - log_likelihood / uniform;
  EXPECT_GE(pseudo_r2, 0.15);
  EXPECT_LE(pseudo_r2, 0.25);
  EXPECT_GT(favourite, past_favourite) << "today's favourite against the best past odds";
}

TEST_F(SimulatedMarket, BettingTheTrueChancesTheFavouriteLosesWhatTheTakeOutTakes) {
  double cost = 0, returned = 0;
  for (const Race& race : Efficient().races) {
    const auto favourite = std::min_element(
        race.runners.begin(), race.runners.end(),
        [](const Runner& a, const Runner& b) { return a.odds < b.odds; });
    cost += 2;
    const auto first = std::find(race.firsts.begin(), race.firsts.end(), favourite->post);
    if (first != race.firsts.end()) {
      returned += race.win_payoffs[static_cast<std::size_t>(first - race.firsts.begin())];
    }
  }
  const double roi = (returned - cost) / cost;
  EXPECT_NEAR(roi, -0.18, 0.04);
}

TEST_F(SimulatedMarket, TheTrueChancesSumToOneAndComeTrue) {
  EXPECT_LT(Reading().truth_worst, 1e-9);
  const std::vector<double> z = DecileZ(Reading(), &Runner::chance);
  for (std::size_t decile = 0; decile < z.size(); ++decile) {
    EXPECT_LE(std::fabs(z[decile]), 2.5) << "decile " << decile + 1 << " of the true chances";
  }
}

}  // namespace
