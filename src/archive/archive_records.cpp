#include "archive/archive_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace archive {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The end of the record that starts at `from` (past its line feed), or npos when the bytes end
// first: a line feed ends it only where the quotes before it in the record are even.
std::size_t RecordEnd(std::string_view bytes, std::size_t from) {
  std::size_t quotes = 0;
  for (std::size_t at = from;;) {
    const void* found = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    if (found == nullptr) return std::string_view::npos;
    const std::size_t line_feed = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    quotes += static_cast<std::size_t>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                  bytes.begin() + static_cast<std::ptrdiff_t>(line_feed), '"'));
    if (quotes % 2 == 0) return line_feed + 1;
    at = line_feed + 1;
  }
}

// The value that starts at `at`, unquoted (into `unquoted` where a doubled quote must be
// undone); `at` moves to the start of the next one, or npos after the last.
std::string_view NextValue(std::string_view record, std::size_t& at, std::string& unquoted) {
  if (at < record.size() && record[at] == '"') {
    unquoted.clear();
    for (std::size_t from = at + 1;;) {
      const std::size_t quote = record.find('"', from);
      if (quote == std::string_view::npos) {
        unquoted.append(record.substr(from));
        at = std::string_view::npos;
        return unquoted;
      }
      unquoted.append(record.substr(from, quote - from));
      if (quote + 1 < record.size() && record[quote + 1] == '"') {
        unquoted += '"';
        from = quote + 2;
        continue;
      }
      at = record.find(',', quote + 1);
      if (at != std::string_view::npos) ++at;
      return unquoted;
    }
  }
  const std::size_t comma = record.find(',', at);
  std::string_view value = record.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.remove_suffix(1);
  at = comma == std::string_view::npos ? comma : comma + 1;
  return value;
}

// The value of column `column` of the record; empty where the record has fewer columns.
std::string_view ValueAt(std::string_view record, std::size_t column, std::string& unquoted) {
  std::size_t at = 0;
  for (std::size_t field = 0; at != std::string_view::npos; ++field) {
    const std::string_view value = NextValue(record, at, unquoted);
    if (field == column) return value;
  }
  return {};
}

bool IsRaceColumn(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  constexpr std::string_view kRace = "race";
  return name.size() == kRace.size() &&
         std::equal(name.begin(), name.end(), kRace.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// The column the header names "race"; npos where it names none.
std::size_t RaceColumnOf(std::string_view header) {
  if (header.starts_with(kByteOrderMark)) header.remove_prefix(kByteOrderMark.size());
  std::string unquoted;
  std::size_t at = 0;
  for (std::size_t column = 0; at != std::string_view::npos; ++column) {
    if (IsRaceColumn(NextValue(header, at, unquoted))) return column;
  }
  return std::string_view::npos;
}

bool Blank(std::string_view record) {
  return record == "\n" || record == "\r\n";
}

}  // namespace

ArchiveShape ReadArchiveRecords(files::RecordFile& file,
                                const std::function<void(const ArchiveRecord&)>& each) {
  ArchiveShape shape;
  shape.size = file.SizeInBytes();
  std::vector<char> buffer;
  std::size_t held = 0;             // bytes in the buffer
  std::int64_t buffer_at = 0;       // the file offset of its first byte
  std::int64_t read = 0;
  bool header_seen = false;
  std::size_t race_column = std::string_view::npos;
  std::string unquoted;
  const auto deliver = [&](std::string_view record, std::int64_t begin) {
    if (Blank(record)) return;
    ArchiveRecord out{begin, record, !header_seen, {}};
    if (!header_seen) {
      header_seen = true;
      race_column = RaceColumnOf(record);
    } else if (race_column != std::string_view::npos) {
      out.race = ValueAt(record, race_column, unquoted);
    }
    each(out);
  };
  while (read < shape.size) {
    if (buffer.size() < held + kPieceBytes) buffer.resize(held + kPieceBytes);
    const auto piece = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(kPieceBytes), shape.size - read));
    const std::size_t got = file.ReadAvailable(
        read, std::span(reinterpret_cast<std::uint8_t*>(buffer.data()) + held, piece));
    if (got == 0) break;  // cut short meanwhile: what was read is the file
    read += static_cast<std::int64_t>(got);
    held += got;
    const std::string_view bytes(buffer.data(), held);
    std::size_t from = 0;
    for (std::size_t end; (end = RecordEnd(bytes, from)) != std::string_view::npos; from = end) {
      deliver(bytes.substr(from, end - from), buffer_at + static_cast<std::int64_t>(from));
    }
    std::memmove(buffer.data(), buffer.data() + from, held - from);
    held -= from;
    buffer_at += static_cast<std::int64_t>(from);
  }
  shape.size = read;
  if (held > 0) {
    shape.ends_in_line_end = false;
    deliver(std::string_view(buffer.data(), held), buffer_at);
  }
  return shape;
}

}  // namespace archive
