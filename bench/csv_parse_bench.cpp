// The CSV reader over a card of 100,000 races (700,000 rows, one a dog), of a card's width: 39
// columns of the sizes a race, its dog and a past-performance line have, a quoted comment with
// a comma in every tenth row. Read from a file in $TMPDIR as the commands read it, and from
// memory; then the scanner from memory with each search the processor has, on one thread, its
// values as views. Prints rows and megabytes a second, the median of five runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cards/csv_delimiters.h"
#include "cards/csv_reader.h"
#include "cards/csv_scanner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRaces = 100'000;
constexpr int kDogsPerRace = 7;
constexpr int kRuns = 5;
constexpr std::size_t kColumns = 39;

std::string Card() {
  std::string card;
  for (std::size_t column = 1; column <= kColumns; ++column) {
    card.append(column > 1 ? ",c" : "c").append(std::to_string(column));
  }
  card += "\r\n";
  long row = 0;
  for (int race = 1; race <= kRaces; ++race) {
    std::string race_part = "R";
    race_part.append(std::to_string(race)).append(",12/22/26,E,");
    race_part.append(std::to_string(race % 15 + 1)).append(",WO,1650,29.85,AA,");
    for (int post = 1; post <= kDogsPerRace; ++post, ++row) {
      card += race_part;
      card.append(std::to_string(post)).append(",DOG NUMBER ").append(std::to_string(row % 100000));
      card += ",12,45,9,8,7,F,03/23,SIRE OF DOGS,DAM OF DOGS,";
      card += "1,12/01/26,E,WO,1650,30.12,62.5,4,3,2,1,2,1,3,01.5,30.45,04.20,AA,";
      card += row % 10 == 0 ? "\"LED, FADED\"" : "GAMELY";
      card += ",I\r\n";
    }
  }
  return card;
}

struct Figure {
  double rows_per_second;
  double megabytes_per_second;
};

template <typename ReadOnce>
Figure Measure(std::size_t bytes, ReadOnce read_once) {
  std::vector<double> seconds;
  long rows = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    rows = read_once();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[kRuns / 2];
  return {static_cast<double>(rows) / median, static_cast<double>(bytes) / median / 1e6};
}

}  // namespace

int main() {
  const std::string card = Card();
  const auto path =
      std::filesystem::temp_directory_path() / ("cards-bench-" + std::to_string(getpid()) + ".csv");
  std::ofstream(path, std::ios::binary) << card;

  long rows = 0;
  const cards::CsvSink count = [&rows](const cards::CsvRecord& record) {
    rows += record.line > 1 && record.values.size() == kColumns;
    return true;
  };
  const auto from_file = [&] {
    rows = 0;
    if (cards::ReadCsvFile(path.string(), count)) std::fputs("the card was refused\n", stderr);
    return rows;
  };
  const auto from_memory = [&] {
    rows = 0;
    cards::CsvParser parser(count);
    for (std::size_t at = 0; at < card.size(); at += 65536) {
      parser.Feed(std::string_view(card).substr(at, 65536));
    }
    if (parser.Finish()) std::fputs("the card was refused\n", stderr);
    return rows;
  };
  const Figure file = Measure(card.size(), from_file);
  const Figure memory = Measure(card.size(), from_memory);
  std::vector<std::pair<cards::CsvSearch, Figure>> scanned;
  for (const cards::CsvSearch search : cards::kCsvSearches) {
    if (!cards::Supported(search)) continue;
    scanned.emplace_back(search, Measure(card.size(), [&] {
                           rows = 0;
                           cards::CsvScanner scanner(count, {}, false, search);
                           scanner.Feed(card);
                           if (scanner.Finish()) std::fputs("the card was refused\n", stderr);
                           return rows;
                         }));
  }
  std::filesystem::remove(path);
  std::printf("card of %d races, %d rows, %.1f MB\n", kRaces, kRaces * kDogsPerRace,
              static_cast<double>(card.size()) / 1e6);
  std::printf("parse from a file:   %.0f rows/s, %.0f MB/s\n", file.rows_per_second,
              file.megabytes_per_second);
  std::printf("parse from memory:   %.0f rows/s, %.0f MB/s\n", memory.rows_per_second,
              memory.megabytes_per_second);
  for (const auto& [search, figure] : scanned) {
    std::printf("scan (%s) from memory: %.0f rows/s, %.0f MB/s\n",
                std::string(cards::Name(search)).c_str(), figure.rows_per_second,
                figure.megabytes_per_second);
  }
  return rows == kRaces * kDogsPerRace ? 0 : 1;
}
