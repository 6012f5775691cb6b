// handicapper's whole command line run in-process, as its main hands it over, and a small card
// whose races carry today's odds, written with its results.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chances/model.h"
#include "commands/card_commands.h"
#include "synthetic_races.h"

namespace chances_testing {

struct CommandRun {
  int status = -1;
  std::string out, err;
};

inline CommandRun CommandLine(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "handicapper");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out, err;
  CommandRun run;
  run.status = RunHandicapperCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                         [](const std::string&) { return 99; });
  run.out = out.str();
  run.err = err.str();
  return run;
}

// `races` races of five dogs at SO, whose winners are drawn from a truth of the dogs' wins and a
// noise; today's odds the public's chances, off the truth by a noise of their own, and the
// winner's pay-off of a 2-unit ticket at its odds. Written as `dir`/card.csv and
// `dir`/results.csv.
inline void WriteOddsCard(const std::filesystem::path& dir, int races) {
  // Written through streams: g++ 12 warns wrongly of a text added to a number's.
  std::ostringstream card, results;
  card << "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,"
          "starts,wins,odds\n";
  results << "race,first,second,third,win\n";
  Draws draws(12);
  constexpr int kField = 5;
  for (int race = 1; race <= races; ++race) {
    std::vector<double> truth, guess, odds;
    std::vector<int> wins;
    for (int j = 0; j < kField; ++j) {
      wins.push_back(draws.Between(0, 5));
      truth.push_back(0.3 * wins.back() + 0.7 * draws.Normal());
      guess.push_back(truth.back() + 0.5 * draws.Normal());
    }
    const std::vector<double> public_chances = chances::ChancesOf(guess);
    for (int j = 0; j < kField; ++j) {
      odds.push_back(std::min(999.99, std::round((1 / public_chances[j] - 1) * 100) / 100));
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", odds.back());
      card << 'R' << race << ",12/22/26,E," << race % 15 + 1 << ",SO,1650,30.00,A," << j + 1
           << ",DOG " << race * 10 + j << ",10," << wins[j] << ',' << text << '\n';
    }
    const chances::Finish finish = DrawFinish(draws, truth, {});
    results << 'R' << race;
    for (int dog : finish.dogs) results << ',' << dog + 1;
    char payoff[16];
    std::snprintf(payoff, sizeof payoff, "%.2f", 2 * (odds[finish.dogs[0]] + 1));
    results << ',' << payoff << '\n';
  }
  std::ofstream(dir / "card.csv") << card.str();
  std::ofstream(dir / "results.csv") << results.str();
}

}  // namespace chances_testing
