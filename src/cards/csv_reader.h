// Reads CSV (RFC 4180) as a stream of records, each with the line of the file it starts on.
// Quoted values may hold commas, quotes (doubled) and line breaks; lines end in LF or CRLF; a
// leading UTF-8 byte-order mark is skipped; empty lines are no records. Hostile input stops the
// reading with a problem instead of a crash or a huge allocation: a value or a row past the
// limits, a misplaced or unclosed quote, a NUL byte (not a text file). Other control
// characters and bytes that are not UTF-8 pass through: they are refused per value. Lines are
// counted by their LF; a lone CR ends a record, not a line.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cards {

struct CsvLimits {
  std::size_t max_value_bytes = 64 * 1024;
  std::size_t max_columns = 1024;
};

struct CsvRecord {
  long line = 0;  // where the record starts; the first line of the file is 1
  std::span<const std::string_view> values;
};

// Values one after another in one buffer: no allocation per value, and nothing to free one by
// one. Adding may move the bytes (and so every view taken before); the n-th value stays the
// n-th until Clear.
class CsvValues {
 public:
  void Add(std::string_view value);
  // Room for `bytes` of values without moving them.
  void Reserve(std::size_t bytes);
  // Empty again, the buffer kept.
  void Clear() {
    views_.clear();
    used_ = 0;
  }
  std::size_t size() const { return views_.size(); }
  std::span<const std::string_view> views() const { return views_; }

 private:
  void Grow(std::size_t at_least);

  std::unique_ptr<char[]> text_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::vector<std::string_view> views_;
};

// Why reading stopped. `line` 0: the file as a whole (it could not be opened or read).
struct CsvProblem {
  long line = 0;
  std::string message;
  bool operator==(const CsvProblem&) const = default;
};

// Called for each record in file order; the values are valid during the call only. Returning
// false stops the reading (without a problem).
using CsvSink = std::function<bool(const CsvRecord&)>;

class CsvParser {
 public:
  // `mid_file`: the bytes fed begin at the start of a line inside a file, where no byte-order
  // mark can stand.
  explicit CsvParser(CsvSink sink, CsvLimits limits = {}, bool mid_file = false);
  ~CsvParser();
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;

  // The next bytes of the input, split anywhere. Returns false once reading has stopped.
  bool Feed(std::string_view bytes);
  // The end of the input: delivers the last record. The problem that stopped the reading, if
  // any.
  std::optional<CsvProblem> Finish();
  // True when the bytes fed so far end between two records, with nothing held back: what follows
  // can be read by a parser of its own.
  bool BetweenRecords() const;
  // True once reading has stopped: a problem, or the sink asked.
  bool Stopped() const;
  // The line of the next byte, counted from 1 at the first byte fed.
  long Line() const;
  // From now on each value is added to the end of `values` and kept there, instead of the
  // parser's own being reused: a record's values are the last of them. The values of the
  // record in progress move there too.
  void KeepValuesIn(CsvValues& values);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// How far reading has come: the bytes read so far, and the file's size (0 where it has none,
// as a pipe).
using CsvProgress = std::function<void(std::size_t read, std::size_t size)>;

// Reads the file at `path` ("-": standard input) through a parser.
std::optional<CsvProblem> ReadCsvFile(const std::string& path, const CsvSink& sink,
                                      CsvLimits limits = {}, const CsvProgress& progress = {});

}  // namespace cards
