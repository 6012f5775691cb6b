/*
 * Changes a CSV file in place by appending, or whole by rewriting. An append goes past the old end
 * between the sealing and the finishing of a journal. A rewrite streams the old file's records
 * through a filter into a temporary file, which is put in place only once its last byte is
 * written. Both check that changes are allowed before they open or make anything.
 */
#include "archive/csv_file_change.h"

#include <span>

#include "archive/archive_records.h"
#include "files/change_journal.h"
#include "files/file_replacement.h"
#include "files/runtime_error.h"

namespace archive {
namespace {

using files::RecordFile;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bytes written to a file from its start, a large piece at a time.
class PieceWriter {
 public:
  explicit PieceWriter(RecordFile& file) : file_(file) { piece_.reserve(kPieceBytes); }
  void Put(std::string_view bytes) {
    // What would overfill the piece sends it out first: with 1,000,000 bytes held and 100,000
    // coming, the sum passes 1,048,576, so the 1,000,000 are written and the 100,000 start the
    // next piece.
    if (piece_.size() + bytes.size() > kPieceBytes) Out();
    // Bytes of a full piece or more skip the buffer, which is empty by now, so their order holds.
    if (bytes.size() >= kPieceBytes) {
      Write(bytes);
      return;
    }
    piece_.append(bytes);
  }
  // Has to be called after the last Put: nothing else writes out what is still in the buffer.
  std::int64_t Finish() {
    Out();
    return written_;
  }

 private:
  void Out() {
    Write(piece_);
    piece_.clear();
  }
  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    file_.Write(written_, Bytes(bytes));
    written_ += static_cast<std::int64_t>(bytes.size());
  }
  RecordFile& file_;
  std::string piece_;
  std::int64_t written_ = 0;
};

}  // namespace

void RequireChangesAllowed(files::DataDirectory& directory) {
  if (directory.changes_refused()) {
    throw files::RuntimeError(files::kErrorAccessDenied, directory.path());
  }
}

void OpenOrMake(RecordFile& file) {
  try {
    file.Open(RecordFile::Access::kReadWrite);
  } catch (const files::RuntimeError& error) {
    // Only a missing file is made new; any other failure to open it goes on to the caller.
    if (error.number() != files::kErrorFileNotFound) throw;
    file.Create(RecordFile::NewName::kAsNamed);
  }
}

void AppendRows(files::DataDirectory& directory, const CsvDataFile& file, std::string_view rows) {
  RequireChangesAllowed(directory);
  RecordFile target(directory, std::string(file.name), 1);
  OpenOrMake(target);
  const std::int64_t size = target.SizeInBytes();
  std::string bytes(size == 0 ? file.header : "");
  // An empty file keeps this value, so no second line end follows the header, which brings its
  // own.
  std::uint8_t last = '\n';
  if (size > 0) target.Read(size - 1, std::span(&last, 1));
  if (last != '\n') bytes += kLineEnd;
  bytes += rows;
  files::ChangeJournal journal(directory);
  RecordFile* const changed[] = {&target};
  // The order matters: the journal is sealed before the first byte is written, and finished only
  // after the file is flushed.
  journal.Begin(changed, /*at_once=*/false);
  journal.Seal();
  target.Write(size, Bytes(bytes));
  target.Flush();
  try {
    journal.Finish();
  } catch (files::RuntimeError& error) {
    if (journal.finished()) error.set_change_made();
    throw;
  }
}

std::int64_t RewriteRows(files::DataDirectory& directory, const CsvDataFile& file,
                         const std::function<bool(std::string_view race)>& dropped,
                         const std::function<void(std::string_view race)>& kept,
                         const std::function<void(const PutBytes& put)>& append) {
  RequireChangesAllowed(directory);
  RecordFile old(directory, std::string(file.name), 1);
  // Made first where there is none, so that the new file takes its name as spelled.
  OpenOrMake(old);
  files::FileReplacement next(directory, std::string(file.temporary_name), std::string(file.name),
                              1);
  PieceWriter out(next.file());
  bool header = false;
  const ArchiveShape shape = ReadArchiveRecords(old, [&](const ArchiveRecord& record) {
    header = header || record.header;
    // The header is kept without asking: its race is empty, and neither `dropped` nor `kept` is
    // called for it.
    if (!record.header && dropped(record.race)) return;
    out.Put(record.bytes);
    if (!record.header) kept(record.race);
  });
  // No header was seen if the old file held no record.
  if (!header) out.Put(file.header);
  if (!shape.ends_in_line_end) out.Put(kLineEnd);
  append([&](std::string_view bytes) { out.Put(bytes); });
  // Writes the last piece, so it must come before the new file is put in place.
  const std::int64_t size = out.Finish();
  next.PutInPlace(old);
  return size;
}

}  // namespace archive
