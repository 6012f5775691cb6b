// `races`: the archive, a line a race in the order they were saved: its name, its dogs, the top
// pick and the picks, and once its result is in (RESULTS.CSV), the finish and the bets that hit.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_rows.h"
#include "archive/results_file.h"
#include "cards/card_reader.h"
#include "cards/results_reader.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/picks_json.h"
#include "commands/race_rating.h"
#include "files/runtime_error.h"
#include "reports/backtest.h"
#include "tracks/track_records.h"

namespace commands {
namespace {

using json = nlohmann::ordered_json;

// One line of the listing. `dogs` is the field as the card has it, scratched dogs included, while
// `rated` covers the runners only; `result` is empty until one is entered.
struct ListedRace {
  std::string name;
  int dogs = 0;
  RatedRace rated;
  std::optional<cards::RaceResult> result;
};

// "1-3-2": each place's posts, a dead heat's joined by "/"; a place a dead heat took is left out.
std::string FinishText(const cards::Finish& finish) {
  std::string text;
  for (const cards::Place& place : finish) {
    // With 1 and 3 tied for first, no second and 5 third, the text is "1/3-5".
    if (place.count == 0) continue;
    if (!text.empty()) text += '-';
    for (int i = 0; i < place.count; ++i) {
      if (i > 0) text += '/';
      text += std::to_string(place.posts[static_cast<std::size_t>(i)]);
    }
  }
  return text;
}

// The bets the race's advice made, the top pick first, with whether each hit.
std::vector<std::pair<reports::Bet, bool>> Hits(const ListedRace& race) {
  std::vector<std::pair<reports::Bet, bool>> hits;
  // Goes in the order of kBets. The result is dereferenced below, so callers check first that the
  // race has one.
  for (const reports::Bet bet : reports::kBets) {
    if (bet == reports::Bet::Favourite) continue;
    // No value means there is nothing to judge for this bet, so it is left out rather than counted
    // as a miss.
    if (const std::optional<bool> hit = reports::HitOf(bet, race.rated.advice, *race.result)) {
      hits.emplace_back(bet, *hit);
    }
  }
  return hits;
}

std::string Shown(reports::Bet bet) {
  std::string name(reports::BetName(bet));
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

std::string Padded(std::string text, std::size_t width, bool right = false) {
  // Text already at the width or beyond comes back uncut; `right` puts the spaces in front.
  if (text.size() < width) text.insert(right ? 0 : text.size(), width - text.size(), ' ');
  return text;
}

std::string Text(const std::vector<ListedRace>& races) {
  // Starts at the length of the heading "race", so short names still line up under it.
  std::size_t name_width = 4;
  for (const ListedRace& race : races) name_width = std::max(name_width, race.name.size());
  std::string text = Padded("race", name_width) + "  dogs  top  key     box            finish  hit\n";
  for (const ListedRace& race : races) {
    const handicap::BetPicks& picks = race.rated.picks;
    // These widths and the two spaces between columns must agree with the heading above: the key
    // takes 6 and the box 13.
    std::string line = Padded(race.name, name_width) + "  " +
                       Padded(std::to_string(race.dogs), 4, true) + "  " +
                       Padded(std::to_string(race.rated.advice.top), 3, true) + "  " +
                       Padded(picks.QuinielaKey, 6) + "  " + Padded(picks.QuinielaBox, 13);
    if (race.result) {
      std::string finish = FinishText(race.result->finish);
      // Scratched posts follow the finish, as in "1-3-2 scr 4", which outgrows the column's 6 and
      // moves the hits to the right.
      for (const int post : race.result->scratched) finish += " scr " + std::to_string(post);
      std::string hit;
      for (const auto& [bet, hit_it] : Hits(race)) {
        if (!hit_it) continue;
        hit += (hit.empty() ? "" : ", ") + Shown(bet);
      }
      line += "  " + Padded(finish, 6) + "  " + (hit.empty() ? "none" : hit);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  return text;
}

std::string Json(const std::vector<ListedRace>& races) {
  json list = json::array();
  for (const ListedRace& race : races) {
    json object = {{"race", race.name},
                   {"dogs", race.dogs},
                   {"top_pick", race.rated.advice.top},
                   {"picks", PicksJson(race.rated.picks)}};
    if (race.result) {
      json places = json::array();
      for (const cards::Place& place : race.result->finish) {
        // Only the first `count` posts are filled in, so a place a dead heat took becomes an empty
        // array here, where the text skips it.
        places.push_back(std::vector<int>(place.posts.begin(), place.posts.begin() + place.count));
      }
      json hits = json::object();
      // Misses are kept as false, unlike in the text, which names only the hits.
      for (const auto& [bet, hit] : Hits(race)) hits[std::string(reports::BetName(bet))] = hit;
      object["result"] = {{"finish", places}, {"scratched", race.result->scratched}, {"hits", hits}};
    }
    list.push_back(object);
  }
  return json{{"races", list}}.dump() + "\n";
}

}  // namespace

// Rates each race while the archive is being read and holds the output back until both files have
// passed, so a refusal leaves standard output empty. Returns 0 when the list is written and 1
// otherwise.
int RunRaces(const CommandOptions& options, files::FileSystem& file_system,
             const CommandStreams& streams) {
  files::DataDirectory directory(file_system, options.dir);
  std::vector<ListedRace> races;
  try {
    if (directory.ActualName(archive::kArchiveFileName).empty()) {
      streams.err << kProgram << ": " << options.dir
                  << " holds no races yet: every race a save stores is kept in "
                  << archive::kArchiveFileName << '\n';
      return 1;
    }
    const std::string archive_path = directory.PathOf(archive::kArchiveFileName);
    const bool results_there = !directory.ActualName(archive::kResultsFileName).empty();
    const std::string results_path = directory.PathOf(archive::kResultsFileName);
    cards::RefusalReport card_report(archive_path);
    cards::RefusalReport results_report(results_path);
    // Without a results file the rows are empty and the races are listed without a finish.
    const cards::ResultRows rows =
        results_there ? cards::ReadResultRows(results_path, results_report) : cards::ResultRows{};
    const tracks::TrackRecords tracks(directory, tracks::TrackRecords::Reading::kOnce);
    std::vector<std::string> names;
    // Once the archive has a refusal, later races are skipped, as the list will not be printed.
    cards::ReadCard(archive_path, card_report, options.cp437_of, [&](const cards::CardRace& card) {
      // The card reader refuses a race of one dog; the engine needs two.
      if (!card_report.empty() || !card.race_columns || card.race.DogCount < 2) return;
      // Recorded before the result is checked, so a race whose row is refused is not also reported
      // as missing from the archive.
      names.push_back(card.name);
      ListedRace listed{card.name, card.race.DogCount, {}, std::nullopt};
      race::Race runners = card.race;
      if (const auto row = rows.find(card.name); row != rows.end()) {
        listed.result = cards::CheckResult(card.name, row->second, cards::PostsOf(card.race),
                                           results_report);
        if (!listed.result) return;
        // The rating is made without the scratched dogs, though the result was checked against the
        // posts of the full card.
        runners = cards::WithoutScratched(card.race, listed.result->scratched);
      }
      listed.rated = RateRace(card, runners, tracks);
      races.push_back(std::move(listed));
    });
    // Must come before the check for unknown races: a damaged archive leaves `names` incomplete,
    // and good rows would be blamed.
    if (!card_report.empty()) {
      card_report.Write(streams.err);
      return 1;
    }
    // binary_search needs sorted names, and they arrive in archive order.
    std::sort(names.begin(), names.end());
    for (const auto& [race, row] : rows) {
      if (!std::binary_search(names.begin(), names.end(), race)) {
        cards::RefuseRaceNotInCard(race, row, results_report);
      }
    }
    if (!results_report.empty()) {
      results_report.Write(streams.err);
      return 1;
    }
  } catch (const files::RuntimeError& error) {
    streams.err << RuntimeErrorLine(error, options.dir) << '\n';
    return 1;
  }
  streams.out << (options.json ? Json(races) : Text(races));
  streams.out.flush();
  return 0;
}

}  // namespace commands
