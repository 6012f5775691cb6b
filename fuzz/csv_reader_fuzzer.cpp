// Card bytes of any kind, under small limits, read at once and in pieces of any size. However
// the bytes are cut the records and the problem are the same; a record starts on a line the
// input has, never before the one before it, and keeps to the limits; no value holds a NUL.
// Each value then goes into a text, a number and a date box: what a box accepts fits it and
// types back to itself, and what a report line shows of it holds no control character.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cards/box_value.h"
#include "cards/csv_reader.h"
#include "cards/refusal_report.h"
#include "csv_rows.h"
#include "base/dates.h"
#include "fuzz_support.h"
#include "base/cp437.h"

namespace {

using Row = cards::CsvRow;
using Read = cards::CsvReading;

Read ReadInPieces(std::string_view input, std::size_t piece, cards::CsvLimits limits) {
  Read read;
  cards::CsvParser parser(cards::CollectRows(read.rows), limits);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    if (!parser.Feed(input.substr(at, piece))) break;
  }
  read.problem = parser.Finish();
  return read;
}

constexpr cards::BoxCheck kDateCheck{IsValidDate, "INVALID date."};
constexpr cards::BoxShape kBoxes[] = {
    {cards::BoxChars::Printable, true, 17, "", nullptr},
    {cards::BoxChars::Digits, false, 2, "", nullptr},
    {cards::BoxChars::Digits, false, 5, "00.00", nullptr},
    {cards::BoxChars::Digits, false, 8, "00/00/00", &kDateCheck},
};

void CheckValue(const std::string& value) {
  for (const cards::BoxShape& box : kBoxes) {
    const cards::BoxValue typed = cards::CardValue(box, value, UnicodeToCp437);
    if (!typed.accepted()) {
      FUZZ_CHECK(typed.text.empty());
      continue;
    }
    FUZZ_CHECK(typed.text.size() <= static_cast<std::size_t>(box.capacity));
    if (!box.template_text.empty()) FUZZ_CHECK(typed.text.size() == box.template_text.size());
    if (!value.empty()) {
      const cards::BoxValue again = cards::TypeIntoBox(box, typed.text);
      FUZZ_CHECK(again.accepted() && again.text == typed.text);
    }
  }
  const std::string line = cards::RefusalReport::Line("f", {1, "c", value, "m"});
  for (std::size_t at = 0; at < line.size();) {
    const long c = cards::NextCharacter(line, at);
    FUZZ_CHECK(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const cards::CsvLimits limits{provider.ConsumeIntegralInRange<std::size_t>(1, 64),
                                provider.ConsumeIntegralInRange<std::size_t>(1, 8)};
  const std::size_t piece = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::string input = provider.ConsumeRemainingBytesAsString();

  const Read whole = ReadInPieces(input, input.size() + 1, limits);
  const Read pieces = ReadInPieces(input, piece, limits);
  FUZZ_CHECK(whole.rows == pieces.rows);
  FUZZ_CHECK(whole.problem == pieces.problem);

  const long lines = 1 + static_cast<long>(std::count(input.begin(), input.end(), '\n'));
  long previous = 1;
  for (const Row& row : whole.rows) {
    FUZZ_CHECK(row.line >= previous && row.line <= lines);
    previous = row.line;
    FUZZ_CHECK(!row.values.empty() && row.values.size() <= limits.max_columns);
    for (const std::string& value : row.values) {
      FUZZ_CHECK(value.size() <= limits.max_value_bytes);
      FUZZ_CHECK(value.find('\0') == std::string::npos);
      CheckValue(value);
    }
  }
  if (whole.problem) {
    FUZZ_CHECK(whole.problem->line >= previous && whole.problem->line <= lines);
    FUZZ_CHECK(!whole.problem->message.empty());
  }
  return 0;
}
