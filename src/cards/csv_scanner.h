// Reads CSV as CsvParser does, with the same records, the same lines and the same problems, but
// finds the delimiters a vector or a machine word at a time, and hands out the values as views
// into the bytes fed instead of copies. Only a value that must be rewritten is copied into the
// scanner's own text: one with doubled quotes, or one begun in bytes fed before that are not
// followed in memory by the bytes fed next.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "cards/csv_delimiters.h"
#include "cards/csv_reader.h"

namespace cards {

class CsvScanner {
 public:
  // `mid_file`: the bytes fed begin at the start of a line inside a file, where no byte-order
  // mark can stand.
  explicit CsvScanner(CsvSink sink, CsvLimits limits = {}, bool mid_file = false,
                      CsvSearch search = BestCsvSearch());
  ~CsvScanner();
  CsvScanner(const CsvScanner&) = delete;
  CsvScanner& operator=(const CsvScanner&) = delete;

  // The next bytes of the input, split anywhere. They are not copied: the values handed out
  // point into them, so they must stay while those values are used. Bytes that follow the bytes
  // fed before directly in memory are taken as the same buffer, and a record that goes on into
  // them stays a view into both; otherwise the record in progress is copied first. Returns false
  // once reading has stopped.
  bool Feed(std::string_view bytes);
  // The end of the input: delivers the last record. The problem that stopped the reading, if
  // any.
  std::optional<CsvProblem> Finish();
  // True when the bytes fed so far end between two records, with nothing held back: what follows
  // can be read by a scanner of its own.
  bool BetweenRecords() const;
  // True once reading has stopped: a problem, or the sink asked.
  bool Stopped() const;
  // The line of the next byte, counted from 1 at the first byte fed.
  long Line() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cards
