#include "cards/results_reader.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "cards/columns.h"
#include "cards/joined.h"
#include "cards/csv_reader.h"

namespace cards {
namespace {

constexpr std::size_t kRace = 0;
constexpr std::size_t kFirstPlace = 1;
constexpr std::size_t kFirstPayoff = 4;

std::string Trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return "";
  const auto end = text.find_last_not_of(' ');
  return std::string(text.substr(begin, end - begin + 1));
}

class ResultsReader {
 public:
  ResultsReader(const CardPosts& card, RefusalReport& report) : card_(card), report_(report) {}

  bool Record(const CsvRecord& record) {
    if (!header_done_) {
      header_done_ = true;
      const std::size_t before = report_.count();
      map_ = MatchColumns(record, kResultColumns, report_);
      for (std::size_t name = 0; name < kFirstPayoff; ++name) {
        if (!map_.position[name]) {
          Refuse(record.line, "", "",
                 Joined({"the header names no column ", kResultColumns[name],
                         ": a result gives race, first, second and third"}));
        }
      }
      return report_.count() == before;
    }
    Row(record);
    return true;
  }

  void Finish(const std::optional<CsvProblem>& problem) {
    if (problem) {
      Refuse(problem->line, "", "", problem->message);
    } else if (!header_done_) {
      Refuse(0, "", "", "the file is empty: results begin with a row naming their columns");
    }
  }

  std::map<std::string, RaceResult> results;

 private:
  void Refuse(long row, std::string_view column, std::string_view value, std::string message) {
    report_.Add({row, std::string(column), std::string(value), std::move(message)});
  }

  void Row(const CsvRecord& record) {
    const std::size_t before = report_.count();
    if (record.values.size() != map_.width) {
      Refuse(record.line, "", "", RowWidthMessage(record.values.size(), map_.width));
      return;
    }
    const std::string race(ValueOf(record, map_, kRace));
    const auto in_card = card_.find(race);
    if (in_card == card_.end()) {
      Refuse(record.line, "race", race, "no race of the card has this name");
      return;
    }
    if (const auto seen = results.find(race); seen != results.end()) {
      Refuse(record.line, "race", race,
             Joined({"the race has a result already, on line ", std::to_string(seen->second.row)}));
      return;
    }
    const std::vector<std::string>& posts = in_card->second;
    RaceResult result;
    result.row = record.line;
    int* places[] = {&result.first, &result.second, &result.third};
    for (std::size_t place = 0; place < 3; ++place) {
      const std::size_t name = kFirstPlace + place;
      const std::string_view raw = ValueOf(record, map_, name);
      const std::string post = Trimmed(raw);
      // Two dogs have no third.
      if (post.empty() && place == 2 && posts.size() < 3) continue;
      int slot = 0;
      for (std::size_t i = 0; i < posts.size(); ++i) {
        if (Trimmed(posts[i]) == post) slot = static_cast<int>(i) + 1;
      }
      if (post.empty()) {
        Refuse(record.line, kResultColumns[name], raw, "a result gives the post of each of three places");
      } else if (slot == 0) {
        Refuse(record.line, kResultColumns[name], raw, Joined({"race ", race, " has no such post"}));
      } else {
        for (std::size_t earlier = 0; earlier < place; ++earlier) {
          if (*places[earlier] == slot) {
            Refuse(record.line, kResultColumns[name], raw,
                   Joined({"the post finishes ", kResultColumns[kFirstPlace + earlier], " already"}));
            slot = 0;
          }
        }
        *places[place] = slot;
      }
    }
    for (int kind = 0; kind < kPayoffs; ++kind) {
      const std::size_t name = kFirstPayoff + static_cast<std::size_t>(kind);
      const std::string_view raw = ValueOf(record, map_, name);
      const std::string text = Trimmed(raw);
      if (text.empty()) continue;
      char* end = nullptr;
      errno = 0;
      const double value = std::strtod(text.c_str(), &end);
      if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value) ||
          text.find_first_not_of("0123456789.-+") != std::string::npos) {
        Refuse(record.line, kResultColumns[name], raw, "a pay-off is a number, as 12.40");
      } else if (value < 0) {
        Refuse(record.line, kResultColumns[name], raw, "a pay-off cannot be negative");
      } else {
        result.payoff[kind] = value;
      }
    }
    if (report_.count() == before) results.emplace(race, result);
  }

  const CardPosts& card_;
  RefusalReport& report_;
  bool header_done_ = false;
  ColumnMap map_;
};

}  // namespace

std::map<std::string, RaceResult> ReadResults(const std::string& path, const CardPosts& card,
                                              RefusalReport& report) {
  ResultsReader reader(card, report);
  reader.Finish(ReadCsvFile(path, [&](const CsvRecord& record) { return reader.Record(record); }));
  return std::move(reader.results);
}

std::map<std::string, RaceResult> ReadResultsText(const std::string& text, const CardPosts& card,
                                                  RefusalReport& report) {
  ResultsReader reader(card, report);
  CsvParser parser([&](const CsvRecord& record) { return reader.Record(record); });
  parser.Feed(text);
  reader.Finish(parser.Finish());
  return std::move(reader.results);
}

}  // namespace cards
