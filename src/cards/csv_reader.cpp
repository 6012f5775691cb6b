#include "cards/csv_reader.h"

#include <csv.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace cards {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes handed to libcsv at a time, at most: a value over the limit is caught before the
// parser's buffer grows much past it.
constexpr std::size_t kPieceBytes = 16 * 1024;
constexpr std::size_t kReadBytes = 64 * 1024;

// RFC 4180: blanks belong to the value, none is trimmed.
int NoSpace(unsigned char) { return 0; }

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

}  // namespace

struct CsvParser::State {
  CsvSink sink;
  CsvLimits limits;
  csv_parser parser{};
  CsvValues own;              // the record in progress's values, unless kept elsewhere
  CsvValues* kept = nullptr;  // where values are kept, if anywhere
  std::size_t count = 0;       // values of the record in progress
  long line = 1;               // the line of the next byte
  long record_line = 0;        // where the record in progress started; 0: none
  bool stopped = false;
  bool finished = false;
  bool past_mark = false;      // the byte-order mark is settled
  std::string held;            // the first bytes, while they may still be the mark
  std::optional<CsvProblem> problem;

  void Stop(long at, std::string message) {
    if (stopped) return;
    stopped = true;
    problem = CsvProblem{at, std::move(message)};
  }

  long Here() const { return record_line != 0 ? record_line : line; }

  void TooLong() {
    Stop(Here(), "a value is longer than " + std::to_string(limits.max_value_bytes) + " bytes");
  }

  static void OnValue(void* bytes, std::size_t length, void* data) {
    State& s = *static_cast<State*>(data);
    if (s.stopped) return;
    if (length > s.limits.max_value_bytes) return s.TooLong();
    if (s.count >= s.limits.max_columns) {
      return s.Stop(s.Here(),
                    "a row has more than " + std::to_string(s.limits.max_columns) + " values");
    }
    s.Store().Add(std::string_view(static_cast<const char*>(bytes), length));
    ++s.count;
  }

  CsvValues& Store() { return kept != nullptr ? *kept : own; }

  static void OnRecordEnd(int, void* data) {
    State& s = *static_cast<State*>(data);
    if (s.stopped) return;
    const std::span<const std::string_view> values = s.Store().views();
    const CsvRecord record{s.record_line, values.subspan(values.size() - s.count)};
    s.count = 0;
    s.record_line = 0;
    if (!s.sink(record)) s.stopped = true;
    s.own.Clear();
  }

  // One piece: at most one line break, at its end, so a record can end only there.
  void Piece(std::string_view piece) {
    if (record_line == 0 && !(piece.size() == 1 && IsLineBreak(piece[0]))) record_line = line;
    const std::size_t used = csv_parse(&parser, piece.data(), piece.size(), OnValue,
                                       OnRecordEnd, this);
    if (stopped) return;
    // The value in progress is judged first, so that where the input is cut does not change
    // which problem is found. libcsv holds a closing quote in its buffer until it sees what
    // follows: one byte of slack, the value's own end (OnValue) judges it exactly.
    if (parser.entry_pos > limits.max_value_bytes + 1) return TooLong();
    if (used < piece.size()) {
      if (csv_error(&parser) == CSV_EPARSE) {
        return Stop(Here(), "a misplaced quote: quote a value whole and double the quotes in it");
      }
      return Stop(Here(), "out of memory");
    }
    if (piece.back() == '\n') ++line;
  }

  void Pieces(std::string_view bytes) {
    while (!bytes.empty() && !stopped) {
      std::size_t n = std::min(bytes.size(), kPieceBytes);
      for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\0') {
          // What comes before it is read first, as it would be had the input been cut there.
          if (i > 0) Piece(bytes.substr(0, i));
          return Stop(line, "not a text file (it holds a NUL byte)");
        }
        if (IsLineBreak(bytes[i])) {
          n = i + 1;
          break;
        }
      }
      Piece(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }
};

CsvParser::CsvParser(CsvSink sink, CsvLimits limits, bool mid_file)
    : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  state_->limits = limits;
  state_->past_mark = mid_file;
  csv_init(&state_->parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&state_->parser, NoSpace);
}

CsvParser::~CsvParser() { csv_free(&state_->parser); }

bool CsvParser::Feed(std::string_view bytes) {
  State& s = *state_;
  if (s.stopped || s.finished) return false;
  if (!s.past_mark) {
    const std::size_t take = std::min(bytes.size(), kByteOrderMark.size() - s.held.size());
    s.held.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (s.held.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(s.held)) {
      return true;  // it may still be the mark
    }
    s.past_mark = true;
    if (s.held != kByteOrderMark) s.Pieces(s.held);
    s.held.clear();
  }
  s.Pieces(bytes);
  return !s.stopped;
}

std::optional<CsvProblem> CsvParser::Finish() {
  State& s = *state_;
  if (s.finished) return s.problem;
  if (!s.past_mark) {
    s.past_mark = true;
    if (s.held != kByteOrderMark) s.Pieces(s.held);
  }
  s.finished = true;
  if (!s.stopped && csv_fini(&s.parser, State::OnValue, State::OnRecordEnd, &s) != 0) {
    // Unclosed, the value has no closing quote in the buffer.
    if (s.parser.entry_pos > s.limits.max_value_bytes) s.TooLong();
    s.Stop(s.Here(), "a quoted value is not closed");
  }
  s.stopped = true;
  return s.problem;
}

bool CsvParser::BetweenRecords() const {
  const State& s = *state_;
  return !s.stopped && !s.finished && s.past_mark && s.record_line == 0 &&
         s.parser.pstate == 0 && s.parser.entry_pos == 0;
}

long CsvParser::Line() const { return state_->line; }

bool CsvParser::Stopped() const { return state_->stopped; }

void CsvParser::KeepValuesIn(CsvValues& values) {
  State& s = *state_;
  const std::span<const std::string_view> before = s.Store().views();
  for (const std::string_view value : before.subspan(before.size() - s.count)) values.Add(value);
  s.own.Clear();
  s.kept = &values;
}

void CsvValues::Add(std::string_view value) {
  if (capacity_ - used_ < value.size()) Grow(used_ + value.size());
  char* const at = text_.get() + used_;
  if (!value.empty()) std::memcpy(at, value.data(), value.size());
  used_ += value.size();
  views_.emplace_back(at, value.size());
}

void CsvValues::Reserve(std::size_t bytes) {
  if (capacity_ - used_ < bytes) Grow(used_ + bytes);
}

void CsvValues::Grow(std::size_t at_least) {
  const std::size_t capacity = std::max({at_least, 2 * capacity_, std::size_t{4096}});
  auto text = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ > 0) std::memcpy(text.get(), text_.get(), used_);
  for (std::string_view& view : views_) {
    view = std::string_view(text.get() + (view.data() - text_.get()), view.size());
  }
  text_ = std::move(text);
  capacity_ = capacity;
}

namespace {

std::optional<CsvProblem> CannotOpen() {
  return CsvProblem{0, std::string("cannot open: ") + std::strerror(errno)};
}

std::optional<CsvProblem> CannotRead() {
  return CsvProblem{0, std::string("cannot read: ") + std::strerror(errno)};
}

// Reads `fd` to its end, a buffer at a time, until `take` returns false.
std::optional<CsvProblem> ReadEach(int fd, const std::function<bool(std::string_view)>& take) {
  std::vector<char> buffer(kReadBytes);
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CannotRead();
    if (n == 0 || !take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      return std::nullopt;
    }
  }
}

}  // namespace

std::optional<CsvProblem> ReadCsvFile(const std::string& path, const CsvSink& sink,
                                      CsvLimits limits, const CsvProgress& progress) {
  const bool standard_input = path == "-";
  const int fd = standard_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CannotOpen();
  CsvParser parser(sink, limits);
  struct stat status {};
  const std::size_t size = fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                               ? static_cast<std::size_t>(status.st_size)
                               : 0;
  std::size_t read_so_far = 0;
  const std::optional<CsvProblem> problem = ReadEach(fd, [&](std::string_view bytes) {
    if (!parser.Feed(bytes)) return false;
    read_so_far += bytes.size();
    if (progress) progress(read_so_far, size);
    return true;
  });
  if (!standard_input) close(fd);
  if (problem) return problem;
  return parser.Finish();
}

}  // namespace cards
