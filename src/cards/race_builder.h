// The pieces the card reader is made of, so that reading can be shared out between threads:
// the header read once, the rows that start a race found in file order by whoever reads the
// file, and the races typed and checked from their rows anywhere, a whole race at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "cards/card_reader.h"
#include "cards/columns.h"

namespace cards {

inline constexpr std::string_view kEmptyCard =
    "the file is empty: a card begins with a row naming its columns";

// Where the header put each column, and whether the card has race columns.
struct CardLayout {
  ColumnMap map;
  bool race_columns = false;
};

// The header row; its refusals go into the report. False when it was refused.
bool ReadHeader(const CsvRecord& header, RefusalReport& report, CardLayout& layout);

// Which rows start a race (in a card of dogs, a dog), seen in file order.
class RaceStarts {
 public:
  static constexpr long kNoStart = -1;
  explicit RaceStarts(const CardLayout& layout) : layout_(layout) {}

  // The column of a row that names its race (in a card of dogs, its dog), if the header gave it.
  std::optional<std::size_t> KeyColumn() const;

  // kNoStart for a row of the race in progress (or a row refused whole); else 0, or the first
  // row of an earlier race of the same name. `key`: the value in KeyColumn, empty if none.
  long Next(std::size_t values, long line, std::string_view key);
  long Next(const CsvRecord& record);

 private:
  const CardLayout& layout_;
  bool in_race_ = false;
  std::string key_;
  std::unordered_map<std::string, long> race_rows_;  // the first row of each race
};

// Types and checks the rows of whole races, handing each race that passed to the sink.
class RaceBuilder {
 public:
  RaceBuilder(const CardLayout& layout, Cp437Of cp437_of, CardRaceSink sink);
  ~RaceBuilder();
  RaceBuilder(const RaceBuilder&) = delete;
  RaceBuilder& operator=(const RaceBuilder&) = delete;

  // Where the refusals of the next rows go.
  void ReportTo(RefusalReport& report);
  // A row after the header; `start` as RaceStarts gave it.
  void Row(const CsvRecord& record, long start);
  // Checks the race in progress and hands it on when it passed.
  void EndRace();
  // The races and dogs read since the last call.
  CardSummary TakeCounts();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cards
