#include "cards/csv_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace cards {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes searched at a time: their delimiters' offsets stay in the cache until they are read.
constexpr std::size_t kRegionBytes = 8 * 1024;
// The scanner's own text comes in blocks that never move, so that the views into it hold.
constexpr std::size_t kFirstTextBlock = 4 * 1024;
constexpr std::size_t kLargestTextBlock = 64 * 1024;

// Where the reading is, as of the last delimiter looked at.
enum class At : unsigned char {
  kRowStart,    // between records
  kFieldStart,  // after a comma: the next value not begun
  kUnquoted,    // in a value without quotes
  kQuoted,      // in a quoted value
  kQuote,       // just after a quote in a quoted value: its end, or the first of a doubled quote
};

}  // namespace

struct CsvScanner::State {
  CsvSink sink;
  CsvLimits limits;
  CsvSearch search = CsvSearch::kWord;
  At at = At::kRowStart;
  long line = 1;         // the line of the next byte
  long record_line = 0;  // where the record in progress started; 0: none
  bool stopped = false;
  bool finished = false;
  bool past_mark = false;      // the byte-order mark is settled
  std::array<char, 3> held{};  // the first bytes, while they may still be the mark
  std::size_t held_size = 0;
  std::optional<CsvProblem> problem;

  const char* end = nullptr;    // the end of the bytes fed last
  const char* after = nullptr;  // just after the last delimiter looked at
  // The value in progress: its bytes from here on are in the input, those before in `pending`
  // when it is `rewritten`. Quoted, it starts after the opening quote.
  const char* value = nullptr;
  const char* quote = nullptr;  // At::kQuote: the quote
  bool rewritten = false;
  std::string pending;

  std::vector<std::string_view> views;  // the record in progress's values
  std::size_t kept_views = 0;           // the first of them already in the scanner's own text
  std::vector<std::unique_ptr<char[]>> text_blocks;
  char* text_free = nullptr;
  std::size_t text_left = 0;
  std::size_t next_text_block = kFirstTextBlock;
  std::vector<std::uint32_t> offsets = std::vector<std::uint32_t>(kRegionBytes);

  [[gnu::cold]] void Stop(long at_line, std::string message) {
    if (stopped) return;
    stopped = true;
    problem = CsvProblem{at_line, std::move(message)};
  }
  long Here() const { return record_line != 0 ? record_line : line; }
  [[gnu::cold]] void TooLong() {
    Stop(Here(), "a value is longer than " + std::to_string(limits.max_value_bytes) + " bytes");
  }
  [[gnu::cold]] void Misplaced() {
    Stop(Here(), "a misplaced quote: quote a value whole and double the quotes in it");
  }
  [[gnu::cold]] void Nul() { Stop(line, "not a text file (it holds a NUL byte)"); }

  // The bytes of the value in progress up to `upto`, unquoted.
  std::size_t Content(const char* upto) const {
    return (rewritten ? pending.size() : 0) + static_cast<std::size_t>(upto - value);
  }
  // Past this, whatever follows, the value is refused as too long. A closing quote not yet
  // known to be one counts as a byte of the value.
  bool PastLimit(std::size_t bytes) const {
    return bytes > 0 && bytes - 1 > limits.max_value_bytes;
  }
  // A problem found inside the value in progress, judged after its length.
  void Refuse(std::size_t bytes, void (State::*problem)()) {
    if (PastLimit(bytes)) return TooLong();
    (this->*problem)();
  }

  std::string_view Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (text_left < bytes.size()) {
      const std::size_t size = std::max(bytes.size(), next_text_block);
      next_text_block = std::min(2 * next_text_block, kLargestTextBlock);
      text_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
      text_free = text_blocks.back().get();
      text_left = size;
    }
    std::memcpy(text_free, bytes.data(), bytes.size());
    const std::string_view kept(text_free, bytes.size());
    text_free += bytes.size();
    text_left -= bytes.size();
    return kept;
  }

  void BeginRecord() { record_line = line; }
  void Open(const char* quote_at) {
    at = At::kQuoted;
    value = quote_at + 1;
    rewritten = false;
  }

  // The value's bytes are complete; false when that stopped the reading.
  bool Value(std::string_view bytes) {
    if (bytes.size() > limits.max_value_bytes || views.size() >= limits.max_columns) [[unlikely]] {
      return Refused(bytes.size());
    }
    views.push_back(bytes);
    return true;
  }
  [[gnu::cold, gnu::noinline]] bool Refused(std::size_t bytes) {
    if (bytes > limits.max_value_bytes) {
      TooLong();
    } else {
      Stop(Here(), "a row has more than " + std::to_string(limits.max_columns) + " values");
    }
    return false;
  }
  bool EndValue(const char* upto) {
    if (!rewritten) return Value(std::string_view(value, static_cast<std::size_t>(upto - value)));
    if (Content(upto) > limits.max_value_bytes) {
      TooLong();
      return false;
    }
    pending.append(value, upto);
    rewritten = false;
    const std::string_view kept = Keep(pending);
    pending.clear();
    return Value(kept);
  }
  void EndRecord() {
    const CsvRecord record{record_line, views};
    record_line = 0;
    at = At::kRowStart;
    if (!sink(record)) stopped = true;
    views.clear();
    kept_views = 0;
  }
  // After the value before `delimiter`, a comma, CR or LF, was added.
  void AfterValue(char delimiter) {
    if (delimiter == ',') {
      at = At::kFieldStart;
      return;
    }
    EndRecord();
    if (delimiter == '\n') ++line;
  }

  // The bytes from `from` to the next delimiter are no delimiters.
  void Plain(const char* from) {
    switch (at) {
      case At::kRowStart:
        BeginRecord();
        [[fallthrough]];
      case At::kFieldStart:
        at = At::kUnquoted;
        value = from;
        rewritten = false;
        return;
      case At::kQuote:  // text after a closing quote
        return Refuse(Content(quote) + 1, &State::Misplaced);
      case At::kUnquoted:
      case At::kQuoted:
        return;
    }
  }

  void Delimiter(const char* p) {
    if (p != after) {
      Plain(after);
      if (stopped) return;
    }
    after = p + 1;
    const char c = *p;
    switch (at) {
      case At::kUnquoted:
        if (c == '"') return Refuse(Content(p), &State::Misplaced);
        if (c == '\0') return Refuse(Content(p), &State::Nul);
        if (EndValue(p)) AfterValue(c);
        return;
      case At::kRowStart:
        if (c == '\n') ++line;
        if (c == '\n' || c == '\r') return;  // an empty line is no record
        if (c == '\0') return Nul();
        BeginRecord();
        if (c == '"') return Open(p);
        Value({});
        at = At::kFieldStart;
        return;
      case At::kFieldStart:
        if (c == '"') return Open(p);
        if (c == '\0') return Nul();
        if (Value({})) AfterValue(c);
        return;
      case At::kQuoted:
        if (c == '\n') ++line;
        if (c == '"') {
          at = At::kQuote;
          quote = p;
        } else if (c == '\0') {
          Refuse(Content(p), &State::Nul);
        }
        return;
      case At::kQuote:
        if (c == '"') return Doubled(p);
        if (c == '\0') return Refuse(Content(quote) + 1, &State::Nul);
        if (EndValue(quote)) AfterValue(c);
        return;
    }
  }

  // The second quote of a doubled one, at `second`: one quote of the value.
  void Doubled(const char* second) {
    if (PastLimit(Content(quote) + 1)) return TooLong();
    pending.append(value, quote);
    pending.push_back('"');
    rewritten = true;
    value = second + 1;
    at = At::kQuoted;
  }

  // The bytes fed next do not follow the last in memory: what the record in progress has in
  // the last is copied.
  void Carry(const char* next) {
    if (at != At::kRowStart) {
      for (std::size_t v = kept_views; v < views.size(); ++v) views[v] = Keep(views[v]);
      kept_views = views.size();
      const char* upto = at == At::kQuote ? quote : end;
      if (at == At::kUnquoted || at == At::kQuoted || at == At::kQuote) {
        pending.append(value, upto);
        rewritten = true;
        value = next;
        quote = next;
      }
    }
    after = next;
  }

  void Scan(std::string_view bytes) {
    if (bytes.empty() || stopped) return;
    if (bytes.data() != end) Carry(bytes.data());
    end = bytes.data() + bytes.size();
    while (!bytes.empty()) {
      const std::string_view region = bytes.substr(0, kRegionBytes);
      const std::size_t found = FindCsvDelimiters(search, region, offsets.data());
      for (std::size_t i = 0; i < found; ++i) {
        const char* p = region.data() + offsets[i];
        const char c = *p;
        // Most delimiters end a plain value begun after a comma.
        if (at == At::kFieldStart && c != '"' && c != '\0') [[likely]] {
          if (!Value(std::string_view(after, static_cast<std::size_t>(p - after)))) return;
          after = p + 1;
          if (c != ',') {
            EndRecord();
            if (c == '\n') ++line;
            if (stopped) return;
          }
          continue;
        }
        Delimiter(p);
        if (stopped) return;
      }
      bytes.remove_prefix(region.size());
    }
    if (after != end) Plain(after);
    after = end;
    // A value already past its limit is refused now, not held on to.
    if (!stopped && (at == At::kUnquoted || at == At::kQuoted) && PastLimit(Content(end))) {
      TooLong();
    } else if (!stopped && at == At::kQuote && PastLimit(Content(quote) + 1)) {
      TooLong();
    }
  }
};

CsvScanner::CsvScanner(CsvSink sink, CsvLimits limits, bool mid_file, CsvSearch search)
    : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  state_->limits = limits;
  state_->past_mark = mid_file;
  state_->search = Supported(search) ? search : CsvSearch::kWord;
}

CsvScanner::~CsvScanner() = default;

bool CsvScanner::Feed(std::string_view bytes) {
  State& s = *state_;
  if (s.stopped || s.finished) return false;
  if (!s.past_mark) {
    const std::size_t before = s.held_size;
    const std::size_t take = std::min(bytes.size(), s.held.size() - before);
    if (take > 0) std::memcpy(s.held.data() + before, bytes.data(), take);
    s.held_size += take;
    const std::string_view held(s.held.data(), s.held_size);
    if (s.held_size < kByteOrderMark.size() && kByteOrderMark.starts_with(held)) return true;
    s.past_mark = true;
    if (held == kByteOrderMark) {
      bytes.remove_prefix(take);
    } else if (before > 0) {
      // Held from an earlier piece: read from the copy, then the rest from here.
      s.Scan(held);
      bytes.remove_prefix(take);
    }
  }
  s.Scan(bytes);
  return !s.stopped;
}

std::optional<CsvProblem> CsvScanner::Finish() {
  State& s = *state_;
  if (s.finished) return s.problem;
  if (!s.past_mark) {
    s.past_mark = true;
    const std::string_view held(s.held.data(), s.held_size);
    if (held != kByteOrderMark) s.Scan(held);
  }
  s.finished = true;
  if (!s.stopped) {
    switch (s.at) {
      case At::kRowStart:
        break;
      case At::kFieldStart:
        if (s.Value({})) s.EndRecord();
        break;
      case At::kUnquoted:
        if (s.EndValue(s.end)) s.EndRecord();
        break;
      case At::kQuote:
        if (s.EndValue(s.quote)) s.EndRecord();
        break;
      case At::kQuoted:
        if (s.Content(s.end) > s.limits.max_value_bytes) s.TooLong();
        s.Stop(s.Here(), "a quoted value is not closed");
        break;
    }
  }
  s.stopped = true;
  return s.problem;
}

bool CsvScanner::BetweenRecords() const {
  const State& s = *state_;
  return !s.stopped && !s.finished && s.past_mark && s.at == At::kRowStart;
}

bool CsvScanner::Stopped() const { return state_->stopped; }

long CsvScanner::Line() const { return state_->line; }

}  // namespace cards
