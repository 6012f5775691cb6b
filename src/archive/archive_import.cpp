/*
 * Gathers archive rows in memory, spills them to a file as they pile up, and streams that file
 * into the archive rewrite. Every Add must precede Commit, since the names it collects pick out
 * the archived races being replaced.
 */
#include "archive/archive_import.h"

#include <span>
#include <vector>

#include "archive/archive_rows.h"
#include "archive/race_archive.h"
#include "files/runtime_error.h"

namespace archive {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

// Records of one byte make the positions passed to Read and Write byte offsets.
ArchiveImport::ArchiveImport(files::DataDirectory& directory)
    : directory_(directory), held_(directory, std::string(kArchiveImportName), 1) {
  // Comes before Create because a throwing constructor never runs the destructor that deletes the
  // file.
  RequireChangesAllowed(directory);
  held_.Create();
}

ArchiveImport::~ArchiveImport() {
  // An exception leaving a destructor would end the program.
  try {
    held_.Close();
    directory_.Delete(kArchiveImportName);
  } catch (const files::RuntimeError&) {
  }
}

void ArchiveImport::Add(const std::string& name, const race::Race& race,
                        const race::SlotArray<std::int32_t>& odds) {
  names_.insert(name);
  piece_ += ArchiveRows(name, race, odds);
  if (piece_.size() >= kPieceBytes) Out();
}

void ArchiveImport::Out() {
  if (piece_.empty()) return;
  held_.Write(held_bytes_, std::span(reinterpret_cast<const std::uint8_t*>(piece_.data()), piece_.size()));
  held_bytes_ += static_cast<std::int64_t>(piece_.size());
  piece_.clear();
}

void ArchiveImport::Commit() {
  if (names_.empty()) return;  // a card of dogs: no race to keep
  // Rows short of a full piece are still only in memory.
  Out();
  ArchiveNames names;
  RewriteArchive(
      directory_, names, [&](std::string_view race) { return names_.contains(std::string(race)); },
      [&](const PutBytes& put) {
        std::vector<std::uint8_t> piece(kPieceBytes);
        for (std::int64_t at = 0; at < held_bytes_;) {
          // With 2,500,000 bytes held, the reads are 1,048,576, 1,048,576 and 402,848.
          const auto size = static_cast<std::size_t>(
              std::min<std::int64_t>(static_cast<std::int64_t>(piece.size()), held_bytes_ - at));
          held_.Read(at, std::span(piece).first(size));
          put(std::string_view(reinterpret_cast<const char*>(piece.data()), size));
          at += static_cast<std::int64_t>(size);
        }
      });
}

}  // namespace archive
