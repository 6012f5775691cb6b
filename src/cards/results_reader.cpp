/*
 * Reads race results from CSV in two steps. RowsReader matches the header and keeps the text of
 * one row for each race; RowCheck then tests a row against the posts its race has on the card and
 * builds the RaceResult. Both put what they refuse into the caller's report, and a refused row
 * gives no result, so the report must be looked at along with the returned map. The two steps can
 * be run together or apart. WithoutScratched stands alone and takes scratched dogs out of a race.
 */
#include "cards/results_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "cards/card_reader.h"
#include "cards/columns.h"
#include "cards/csv_reader.h"
#include "cards/joined.h"

namespace cards {
namespace {

// Indexes into kResultColumns and into a row's values. The pay-offs and the pools each follow the
// order of Payoff, whose value is added to the first index: Trifecta, 3, has its pay-off at 7 and
// its pool at 12.
constexpr std::size_t kRace = 0;
constexpr std::size_t kFirstPlace = 1;
constexpr std::size_t kFirstPayoff = 4;
constexpr std::size_t kScratched = 8;
constexpr std::size_t kFirstPool = 9;

// Strips blanks only, not tabs; a text of nothing but blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

// The parts of `text` between the separator, each trimmed.
std::vector<std::string_view> Parts(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  // A part is stored before the end is tested, so there is at least one, and empty parts are kept:
  // "2/" gives "2" and "". The empty one is refused later, being neither a post nor a number.
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(Trimmed(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The words of `text` separated by blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
       at = text.find_first_not_of(' ', at)) {
    // The last word has no blank after it; `find` then gives npos, which `min` turns into the end
    // of the text.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// A money figure written as 12.40: a number, or why it is not one.
std::optional<double> Money(std::string_view text, std::string& why) {
  // strtod needs a terminated string, which a view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  // strtod alone would be too generous: the character test shuts out 1e3, 0x10 and leading white
  // space, the end pointer catches trailing text as in 12.40-, and errno catches values out of
  // range.
  if (copy.empty() || end != copy.c_str() + copy.size() || errno != 0 || !std::isfinite(value) ||
      copy.find_first_not_of("0123456789.-+") != std::string::npos) {
    why = "number";
    return std::nullopt;
  }
  if (value < 0) {
    why = "negative";
    return std::nullopt;
  }
  return value;
}

// Checks one row and builds its result. The parts depend on each other: the places need the
// scratches, and the pay-offs need the places to know how many tickets won. An object is good for
// one Check, which moves the result out.
class RowCheck {
 public:
  RowCheck(std::string_view race, const ResultRow& row, std::span<const int> posts,
           RefusalReport& report)
      : race_(race), row_(row), posts_(posts), report_(report) {}

  std::optional<RaceResult> Check() {
    // The report may already hold refusals of other rows, so only growth from here on counts
    // against this one.
    const std::size_t before = report_.count();
    result_.row = row_.row;
    // Too many scratched: the finish cannot be checked against the runners.
    if (!Scratched()) return std::nullopt;
    // A refused place does not end the check: the pay-offs and pools are still read, so one pass
    // reports as much as it can about the row.
    const bool finish_read = Places();
    for (int pool = 0; pool < kPayoffs; ++pool) {
      Payoffs(static_cast<Payoff>(pool), finish_read);
      Pool(static_cast<Payoff>(pool));
    }
    if (report_.count() != before) return std::nullopt;
    return std::move(result_);
  }

 private:
  void Refuse(std::size_t column, std::string message) {
    report_.Add(
        {row_.row, std::string(kResultColumns[column]), row_.values[column], std::move(message)});
  }

  bool InRace(int post) const {
    return std::find(posts_.begin(), posts_.end(), post) != posts_.end();
  }
  bool Scratch(int post) const {
    return std::find(result_.scratched.begin(), result_.scratched.end(), post) !=
           result_.scratched.end();
  }

  // A post of the race as written, or 0.
  int PostOf(std::string_view text) const {
    // A post is a single digit from 1 to 9, so "10" and "07" are refused even before the race is
    // asked.
    if (text.size() != 1 || text[0] < '1' || text[0] > '9') return 0;
    const int post = text[0] - '0';
    return InRace(post) ? post : 0;
  }

  // False when the scratches leave fewer than two runners.
  bool Scratched() {
    // The first bad word ends the reading of the scratches but still returns true, so the places
    // and pay-offs get their check; the refusal already keeps the row from giving a result.
    for (const std::string_view word : Words(row_.values[kScratched])) {
      const int post = PostOf(word);
      if (post == 0) {
        Refuse(kScratched, Joined({"race ", race_, " has no post ", word}));
        return true;
      }
      if (Scratch(post)) {
        Refuse(kScratched, Joined({"post ", word, " is given twice"}));
        return true;
      }
      result_.scratched.push_back(post);
    }
    // The scratched posts are distinct posts of this race, so the subtraction cannot go below
    // zero. Three posts with two scratched leave one runner, which is refused.
    if (posts_.size() - result_.scratched.size() < 2) {
      Refuse(kScratched, "a race runs two dogs at least");
      return false;
    }
    return true;
  }

  // The three places; false when one was refused.
  bool Places() {
    const std::size_t runners = posts_.size() - std::min(posts_.size(), result_.scratched.size());
    bool read = true;
    std::size_t placed = 0;  // posts in the places so far
    for (std::size_t place = 0; place < result_.finish.size(); ++place) {
      const std::size_t column = kFirstPlace + place;
      const std::string_view text = Trimmed(row_.values[column]);
      // With 2/7 first, `placed` is 2 when second is looked at, and 2 > 1 lets it be empty. At
      // third, 2 > 2 fails, so a post is required there unless fewer than three dogs ran.
      if (text.empty()) {
        // A dead heat before took the place; two dogs have no third.
        if (placed > place || (place == 2 && runners < 3)) continue;
        Refuse(column, "a result gives the post of each of three places");
        read = false;
        continue;
      }
      const std::vector<std::string_view> parts = Parts(text, '/');
      // The places the column meant to fill, though refused, are not asked for again.
      placed += parts.size();
      if (parts.size() > 2) {
        Refuse(column, "a dead heat is two posts, as 2/7");
        read = false;
        continue;
      }
      Place& into = result_.finish[place];
      for (const std::string_view part : parts) {
        const int post = PostOf(part);
        std::string refusal;
        if (post == 0) {
          refusal = Joined({"race ", race_, " has no such post"});
        } else if (Scratch(post)) {
          refusal = Joined({"post ", part, " is scratched"});
        } else {
          // The search takes in the place being filled, so 2/2 is refused as well: the first 2 is
          // stored by the time the second is looked at.
          for (std::size_t earlier = 0; earlier <= place; ++earlier) {
            const std::span<const int> there = result_.finish[earlier].Posts();
            if (std::find(there.begin(), there.end(), post) != there.end()) {
              refusal =
                  Joined({"the post finishes ", kResultColumns[kFirstPlace + earlier], " already"});
            }
          }
        }
        if (!refusal.empty()) {
          Refuse(column, std::move(refusal));
          read = false;
          continue;
        }
        // At most two parts come this far, so `count` stays within the two posts a Place holds.
        into.posts[static_cast<std::size_t>(into.count++)] = post;
      }
    }
    return read;
  }

  // Reads the pay-offs of one pool. An empty value is allowed and leaves the list empty. Otherwise
  // the numbers go in as written, in the order of WinningTickets: with 2/7 first, the perfecta
  // takes two, the first of them for 2 before 7.
  void Payoffs(Payoff pool, bool finish_read) {
    const std::size_t column = kFirstPayoff + static_cast<std::size_t>(pool);
    const std::string_view text = Trimmed(row_.values[column]);
    if (text.empty()) return;
    const std::vector<std::string_view> parts = Parts(text, '/');
    // One pay-off for each winning ticket; a pool the finish makes no ticket of may give one.
    const std::size_t winning =
        finish_read ? std::max<std::size_t>(1, WinningTickets(result_.finish, pool).size())
                    : parts.size();
    if (parts.size() != winning) {
      if (winning == 1) return Refuse(column, "a pay-off is a number, as 12.40");
      return Refuse(column, Joined({"the dead heat makes ", std::to_string(winning),
                                    " winning tickets: a pay-off for each, as 5.20/7.80"}));
    }
    std::vector<double>& payoffs = result_.payoffs[static_cast<std::size_t>(pool)];
    for (const std::string_view part : parts) {
      std::string why;
      const std::optional<double> value = Money(part, why);
      if (!value) {
        payoffs.clear();
        if (why == "negative") return Refuse(column, "a pay-off cannot be negative");
        return Refuse(column, "a pay-off is a number, as 12.40");
      }
      if (*value > kGreatestPayoff) {
        payoffs.clear();
        return Refuse(column, "a pay-off is at most 1000000.00");
      }
      payoffs.push_back(*value);
    }
  }

  // A pool's total is one number whatever the dead heats, so it is not split at a slash: 100/200
  // is refused as no number. Empty is allowed and leaves the pool unset.
  void Pool(Payoff pool) {
    const std::size_t column = kFirstPool + static_cast<std::size_t>(pool);
    const std::string_view text = Trimmed(row_.values[column]);
    if (text.empty()) return;
    std::string why;
    const std::optional<double> value = Money(text, why);
    if (!value) {
      if (why == "negative") return Refuse(column, "a pool cannot be negative");
      return Refuse(column, "a pool is a number, as 25000");
    }
    if (*value > kGreatestPool) return Refuse(column, "a pool is at most 1000000000000");
    result_.pools[static_cast<std::size_t>(pool)] = *value;
  }

  std::string_view race_;
  const ResultRow& row_;
  std::span<const int> posts_;
  RefusalReport& report_;
  RaceResult result_;
};

// Takes the records of one file in order: the first is the header, each later one a race. Finish
// must follow the last record, as it reports a reading problem or a file without a header.
class RowsReader {
 public:
  explicit RowsReader(RefusalReport& report) : report_(report) {}

  bool Record(const CsvRecord& record) {
    if (!header_done_) {
      header_done_ = true;
      const std::size_t before = report_.count();
      map_ = MatchColumns(record, kResultColumns, report_);
      // Only the columns before the pay-offs are required: the race and its three places.
      // Pay-offs, scratches and pools may be left out of the header.
      for (std::size_t name = 0; name < kFirstPayoff; ++name) {
        if (!map_.position[name]) {
          Refuse(record.line, Joined({"the header names no column ", kResultColumns[name],
                                      ": a result gives race, first, second and third"}));
        }
      }
      // False asks the reader to stop, since rows under a refused header cannot be matched to
      // columns.
      return report_.count() == before;
    }
    Row(record);
    return true;
  }

  void Finish(const std::optional<CsvProblem>& problem) {
    if (problem) {
      Refuse(problem->line, problem->message);
    } else if (!header_done_) {
      // Row 0 blames the file as a whole, as there is no line to point to.
      Refuse(0, "the file is empty: results begin with a row naming their columns");
    }
  }

  ResultRows rows;

 private:
  void Refuse(long row, std::string message) { report_.Add({row, "", "", std::move(message)}); }

  void Row(const CsvRecord& record) {
    // A row wider or narrower than the header is dropped whole, because its values could belong to
    // other columns than they seem to.
    if (record.values.size() != map_.width) {
      Refuse(record.line, RowWidthMessage(record.values.size(), map_.width));
      return;
    }
    ResultRow row;
    row.row = record.line;
    for (std::size_t name = 0; name < kResultColumns.size(); ++name) {
      row.values[name] = ValueOf(record, map_, name);
    }
    const auto [at, added] = rows.try_emplace(row.values[kRace], row);
    if (!added) {
      report_.Add(
          {record.line, "race", row.values[kRace],
           Joined({"the race has a result already, on line ", std::to_string(at->second.row)})});
    }
  }

  RefusalReport& report_;
  bool header_done_ = false;
  ColumnMap map_;
};

// Goes through the races in order of name, not of the file; the report sorts its refusals by row,
// so they still come out in file order. A race of the card with no row is passed over without a
// refusal.
std::map<std::string, RaceResult> CheckAll(const ResultRows& rows, const CardPosts& card,
                                           RefusalReport& report) {
  std::map<std::string, RaceResult> results;
  for (const auto& [race, row] : rows) {
    const auto posts = card.find(race);
    if (posts == card.end()) {
      RefuseRaceNotInCard(race, row, report);
    } else if (auto result = CheckResult(race, row, posts->second, report)) {
      results.emplace(race, std::move(*result));
    }
  }
  return results;
}

}  // namespace

ResultRows ReadResultRows(const std::string& path, RefusalReport& report) {
  RowsReader reader(report);
  reader.Finish(ReadCsvFile(path, [&](const CsvRecord& record) { return reader.Record(record); }));
  // Rows read before a problem are still returned, so a map with entries does not mean the file
  // was read to its end.
  return std::move(reader.rows);
}

ResultRows ReadResultRowsText(const std::string& text, RefusalReport& report) {
  RowsReader reader(report);
  CsvParser parser([&](const CsvRecord& record) { return reader.Record(record); });
  parser.Feed(text);
  reader.Finish(parser.Finish());
  return std::move(reader.rows);
}

std::optional<RaceResult> CheckResult(std::string_view race, const ResultRow& row,
                                      std::span<const int> posts, RefusalReport& report) {
  return RowCheck(race, row, posts, report).Check();
}

void RefuseRaceNotInCard(std::string_view race, const ResultRow& row, RefusalReport& report) {
  report.Add({row.row, "race", std::string(race), "no race of the card has this name"});
}

std::map<std::string, RaceResult> ReadResults(const std::string& path, const CardPosts& card,
                                              RefusalReport& report) {
  return CheckAll(ReadResultRows(path, report), card, report);
}

std::map<std::string, RaceResult> ReadResultsText(const std::string& text, const CardPosts& card,
                                                  RefusalReport& report) {
  return CheckAll(ReadResultRowsText(text, report), card, report);
}

// Returns a copy of the race without the dogs whose post is scratched, moving the others up to
// close the gaps. Posts 1 to 4 with 2 scratched leave posts 1, 3 and 4 in slots 1 to 3, so
// afterwards a slot no longer tells the post.
race::Race WithoutScratched(const race::Race& race, std::span<const int> scratched) {
  if (scratched.empty()) return race;
  race::Race runners = race;
  std::int16_t kept = 0;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    const int post = PostNumber(race.Dogs[slot].Post);
    if (std::find(scratched.begin(), scratched.end(), post) != scratched.end()) continue;
    runners.Dogs[++kept] = race.Dogs[slot];
  }
  // The slots freed at the end still hold dogs from the copy, which now also stand further up, so
  // they are blanked.
  for (int slot = kept + 1; slot <= race.DogCount; ++slot)
    runners.Dogs[slot] = race::BlankDogEntry();
  // The number of dogs is kept both as a number and as the header's text, and the two must agree.
  runners.DogCount = kept;
  runners.Header.DogCountText = std::to_string(kept);
  runners.CurrentDog = kept;
  return runners;
}

}  // namespace cards
