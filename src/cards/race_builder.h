// The pieces the card reader is made of, so that reading can be shared out between threads:
// the header read once, the rows that start a race found in file order by whoever reads the
// file, and the races typed and checked from their rows anywhere, a whole race at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // What is known of a row's race before it is looked at: nothing, or that the row names
  // another race than the row before, with its name's KeyHash.
  struct Known {
    bool other_race = false;
    std::size_t key_hash = 0;
  };
  static std::size_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  // kNoStart for a row of the race in progress; else 0, or the first row of an earlier race of
  // the same name. `key`: the value in KeyColumn, empty if the header has none; nullopt when the
  // row stops short of it, and so goes on with the race in progress.
  long Next(std::optional<std::string_view> key, long line, Known known);
  long Next(std::optional<std::string_view> key, long line);
  long Next(const CsvRecord& record);

 private:
  // The first row of each race name seen, by open addressing over the names' hashes, in some
  // 30 bytes a race so that a card of many races stays small. A slot holds the top bits of
  // the name's hash and, below them, where its entry begins in `entries_`, plus one (0: a free
  // slot); an entry is the race's first row, the name's length and the name.
  struct Entry {
    long line = 0;
    std::string_view name;
  };
  static constexpr std::uint64_t kPlaceBits = (std::uint64_t{1} << 48) - 1;
  Entry EntryAt(std::uint64_t slot) const;
  // The first row of the race named `key`, remembered as `line` if it is new.
  long FirstRow(std::string_view key, std::size_t hash, long line);
  void Grow();

  const CardLayout& layout_;
  bool in_race_ = false;
  std::string key_;
  std::vector<std::uint64_t> seen_ = std::vector<std::uint64_t>(1024);
  std::size_t seen_count_ = 0;
  std::string entries_;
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
