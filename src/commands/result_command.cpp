// `result`: how a race of the archive came out, appended to RESULTS.CSV in the data directory.
// The race and its posts are checked against the archive as a results file's row is checked
// against its card; a race has one result, which --replace puts a new one in the place of.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_rows.h"
#include "archive/csv_file_change.h"
#include "archive/results_file.h"
#include "cards/card_reader.h"
#include "cards/card_text.h"
#include "cards/card_writer.h"
#include "cards/csv_reader.h"
#include "cards/results_reader.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/record_files.h"
#include "files/runtime_error.h"

namespace commands {
namespace {

constexpr int kRefused = 1;
constexpr std::size_t kColumnsGiven = archive::ResultsColumns().size();

// What each column of a result row is called on the command line.
constexpr std::array<std::string_view, kColumnsGiven> kArgumentNames = {
    "RACE", "FIRST", "SECOND", "THIRD", "--win", "--quiniela", "--perfecta", "--trifecta",
    "--scratched"};

std::string Line(std::string_view what) {
  return std::string(kProgram) + ": result: " + std::string(what) + "\n";
}

// The row the command line gives, in the results file's columns.
cards::ResultRow RowOf(const CommandOptions& options) {
  cards::ResultRow row;
  const std::array<const std::string*, kColumnsGiven> given = {
      &options.race,     &options.first,    &options.second,   &options.third,
      &options.win,      &options.quiniela, &options.perfecta, &options.trifecta,
      &options.scratched};
  for (std::size_t column = 0; column < kColumnsGiven; ++column) row.values[column] = *given[column];
  return row;
}

// A refusal of a result row, worded after the argument that gave the value.
std::string RefusalLine(const cards::Refusal& refusal) {
  std::string_view argument = refusal.column;
  for (std::size_t column = 0; column < kColumnsGiven; ++column) {
    if (cards::kResultColumns[column] == refusal.column) argument = kArgumentNames[column];
  }
  return Line(std::string(argument) + " '" + cards::ShownValue(refusal.value) + "': " +
              refusal.message);
}

// The posts of the archive's race of this name; none where it has none. A damaged archive is
// reported and refused.
std::optional<std::vector<int>> PostsInArchive(const CommandOptions& options,
                                               const std::string& archive, std::ostream& err,
                                               bool& refused) {
  cards::RefusalReport report(archive);
  std::optional<std::vector<int>> posts;
  cards::ReadCard(archive, report, options.cp437_of, [&](const cards::CardRace& card) {
    if (card.race_columns && card.name == options.race) posts = cards::PostsOf(card.race);
  });
  refused = !report.empty();
  if (refused) report.Write(err);
  return posts;
}

// The names of the results file's columns, as its header gives them; empty for a file that has
// none yet.
std::vector<std::string> HeaderOf(const std::string& path) {
  std::vector<std::string> names;
  cards::ReadCsvFile(path, [&](const cards::CsvRecord& record) {
    for (const std::string_view name : record.values) names.emplace_back(name);
    return false;
  });
  return names;
}

std::string Normalised(std::string_view name) {
  std::string text;
  for (const char c : name) {
    if (c != ' ') text += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return text;
}

// The row in the file's columns, with its line end; a value given for a column the file does
// not have refuses it.
std::optional<std::string> WrittenRow(const cards::ResultRow& row,
                                      const std::vector<std::string>& header, std::ostream& err) {
  std::string written;
  std::vector<bool> placed(kColumnsGiven, false);
  for (std::size_t at = 0; at < header.size(); ++at) {
    if (at > 0) written += ',';
    for (std::size_t column = 0; column < kColumnsGiven; ++column) {
      if (Normalised(header[at]) == cards::kResultColumns[column]) {
        cards::PutField(written, row.values[column]);
        placed[column] = true;
      }
    }
  }
  for (std::size_t column = 0; column < kColumnsGiven; ++column) {
    if (placed[column] || row.values[column].empty()) continue;
    err << Line(std::string(kArgumentNames[column]) + " '" + cards::ShownValue(row.values[column]) +
                "': " + std::string(archive::kResultsFileName) + " has no column " +
                std::string(cards::kResultColumns[column]) + "; add it to its first row first");
    return std::nullopt;
  }
  return written + "\r\n";
}

}  // namespace

int RunResult(const CommandOptions& options, files::FileSystem& file_system,
              const CommandStreams& streams) {
  files::DataDirectory directory(file_system, options.dir);
  try {
    if (directory.ActualName(archive::kArchiveFileName).empty()) {
      streams.err << Line(options.dir + " holds no races yet: every race a save stores is kept in " +
                          std::string(archive::kArchiveFileName));
      return kRefused;
    }
    const std::string archive_path = directory.PathOf(archive::kArchiveFileName);
    bool damaged = false;
    const std::optional<std::vector<int>> posts =
        PostsInArchive(options, archive_path, streams.err, damaged);
    if (damaged) return kRefused;
    if (!posts) {
      streams.err << Line("RACE '" + cards::ShownValue(options.race) + "': " +
                          std::string(archive::kArchiveFileName) +
                          " has no race of this name; '" + std::string(kProgram) +
                          " races' lists those it has");
      return kRefused;
    }
    const cards::ResultRow row = RowOf(options);
    cards::RefusalReport check("result");
    if (!cards::CheckResult(options.race, row, *posts, check)) {
      for (const cards::Refusal& refusal : check.ShownRefusals()) streams.err << RefusalLine(refusal);
      return kRefused;
    }

    const bool results_there = !directory.ActualName(archive::kResultsFileName).empty();
    const std::string results_path = directory.PathOf(archive::kResultsFileName);
    std::vector<std::string> header;
    if (results_there) {
      cards::RefusalReport report(results_path);
      const cards::ResultRows rows = cards::ReadResultRows(results_path, report);
      if (!report.empty()) {
        report.Write(streams.err);
        return kRefused;
      }
      if (const auto earlier = rows.find(options.race); earlier != rows.end() && !options.replace) {
        streams.err << Line("RACE '" + cards::ShownValue(options.race) +
                            "': the race has a result already, on line " +
                            std::to_string(earlier->second.row) + " of " +
                            std::string(archive::kResultsFileName) +
                            "; --replace puts this one in its place");
        return kRefused;
      }
      header = HeaderOf(results_path);
    }
    if (header.empty()) {
      for (const std::string_view name : archive::ResultsColumns()) header.emplace_back(name);
    }
    const std::optional<std::string> written = WrittenRow(row, header, streams.err);
    if (!written) return kRefused;

    const archive::CsvDataFile file{archive::kResultsFileName, archive::kResultsTempName,
                                    archive::ResultsHeader()};
    int status = 0;
    try {
      if (options.replace && results_there) {
        archive::RewriteRows(
            directory, file, [&](std::string_view race) { return race == options.race; },
            [](std::string_view) {}, [&](const archive::PutBytes& put) { put(*written); });
      } else {
        archive::AppendRows(directory, file, *written);
      }
    } catch (const files::RuntimeError& error) {
      if (!error.change_made()) throw;
      streams.err << Line(options.dir + ": the result was recorded, but the disk did not confirm it (" +
                          error.what() + "); a power cut now could still take it back");
      status = kMadeUnconfirmed;
    }
    streams.out << "Recorded the result of " << options.race << ": first " << options.first
                << (options.second.empty() ? "" : ", second " + options.second)
                << (options.third.empty() ? "" : ", third " + options.third) << '\n';
    streams.out.flush();
    return status;
  } catch (const files::RuntimeError& error) {
    streams.err << RuntimeErrorLine(error, options.dir) << '\n';
    return kRefused;
  }
}

}  // namespace commands
