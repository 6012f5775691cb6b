// The fast scanner against the plain reader (libcsv, as the card reader uses it) on any bytes,
// under small limits, fed in pieces of any size: the same records with the same lines, the same
// problem, the same stop when the sink asks, and after every piece the same answer to whether
// the bytes end between records and on which line. Each search the processor has is tried,
// with the pieces one buffer and with each piece a buffer of its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cards/csv_reader.h"
#include "cards/csv_scanner.h"
#include "csv_rows.h"
#include "fuzz_support.h"

namespace {

using Row = cards::CsvRow;

// What a reading gave, and what it said after each piece.
struct Read {
  std::vector<Row> rows;
  std::optional<cards::CsvProblem> problem;
  struct After {
    bool going_on;
    bool between_records;
    long line;  // while going on
    bool operator==(const After&) const = default;
  };
  std::vector<After> after_pieces;
  bool operator==(const Read&) const = default;
};

struct Setting {
  cards::CsvLimits limits;
  bool mid_file = false;
  std::size_t piece = 1;
  std::size_t stop_after = 0;  // rows; 0: the sink never stops the reading
};

// `pieces(at)`: the bytes of the piece from `at`, held until the reading is done.
template <typename Reader, typename Pieces>
void ReadWith(Reader& reader, Read& read, std::size_t size, std::size_t piece, Pieces pieces) {
  for (std::size_t at = 0; at < size; at += piece) {
    const bool going_on = reader.Feed(pieces(at));
    read.after_pieces.push_back({going_on, reader.BetweenRecords(), going_on ? reader.Line() : 0});
    if (!going_on) break;
  }
  read.problem = reader.Finish();
}

Read Plain(const std::string& input, const Setting& setting) {
  Read read;
  cards::CsvParser parser(cards::CollectRows(read.rows, setting.stop_after), setting.limits,
                          setting.mid_file);
  ReadWith(parser, read, input.size(), setting.piece,
           [&](std::size_t at) { return std::string_view(input).substr(at, setting.piece); });
  return read;
}

Read Scanned(const std::string& input, const Setting& setting, cards::CsvSearch search,
             bool own_buffers) {
  Read read;
  std::deque<std::string> buffers;
  cards::CsvScanner scanner(cards::CollectRows(read.rows, setting.stop_after), setting.limits,
                            setting.mid_file, search);
  ReadWith(scanner, read, input.size(), setting.piece, [&](std::size_t at) {
    const std::string_view piece = std::string_view(input).substr(at, setting.piece);
    if (!own_buffers) return piece;
    return std::string_view(buffers.emplace_back(piece));
  });
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  Setting setting;
  setting.limits = {provider.ConsumeIntegralInRange<std::size_t>(1, 64),
                    provider.ConsumeIntegralInRange<std::size_t>(1, 8)};
  setting.mid_file = provider.ConsumeBool();
  setting.stop_after = provider.ConsumeIntegralInRange<std::size_t>(0, 4);
  const std::size_t piece = provider.ConsumeIntegralInRange<std::size_t>(1, 80);
  const std::string input = provider.ConsumeRemainingBytesAsString();

  for (const std::size_t each : {input.size() + 1, piece}) {
    setting.piece = each;
    const Read plain = Plain(input, setting);
    for (const cards::CsvSearch search : cards::kCsvSearches) {
      if (!cards::Supported(search)) continue;
      for (const bool own_buffers : {false, true}) {
        FUZZ_CHECK(Scanned(input, setting, search, own_buffers) == plain);
      }
    }
  }
  return 0;
}
