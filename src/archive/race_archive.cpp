/*
 * Saves a race to the archive and its dogs to the database, with a cached set of race names to
 * choose the way. A name not in the set is appended within the dogs' own change; one already there
 * has the archive rewritten first and the dogs saved after. The cache is tied to the archive's
 * size: each successful write records the new size, and a size that differs makes the next Refresh
 * read the file again.
 */
#include "archive/race_archive.h"

#include <optional>
#include <span>
#include <vector>

#include "archive/archive_import.h"
#include "archive/archive_records.h"
#include "archive/archive_rows.h"
#include "archive/results_file.h"
#include "dogdb/dog_database.h"
#include "files/file_replacement.h"
#include "files/runtime_error.h"
#include "race/slot_array.h"

namespace archive {
namespace {

using files::RecordFile;

constexpr std::string_view kLineEnd = "\r\n";

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

CsvDataFile ArchiveFile() {
  return {kArchiveFileName, kArchiveTempName, ArchiveHeader()};
}

}  // namespace

// ---- The names ------------------------------------------------------------------------------

void ArchiveNames::Refresh(RecordFile& archive) {
  if (size_ >= 0 && archive.SizeInBytes() == size_) return;
  names_.clear();
  // Unknown until the read is through: if it throws, a half-filled set is not taken for the whole
  // archive.
  size_ = -1;
  const ArchiveShape shape = ReadArchiveRecords(archive, [&](const ArchiveRecord& record) {
    // Each dog's row repeats the race, and the set keeps the name once.
    if (!record.header) names_.emplace(record.race);
  });
  size_ = shape.size;
  ends_in_line_end_ = shape.ends_in_line_end;
}

void ArchiveNames::None() {
  names_.clear();
  size_ = 0;
  ends_in_line_end_ = true;
}

void ArchiveNames::Wrote(std::string_view name, std::int64_t size) {
  names_.emplace(name);
  size_ = size;
  ends_in_line_end_ = true;
}

void ArchiveNames::Forget() {
  names_.clear();
  size_ = -1;
}


// ---- The save -------------------------------------------------------------------------------

void SaveRace(files::DataDirectory& directory, ArchiveNames& names, const RaceToKeep& keep) {
  RequireChangesAllowed(directory);
  // Slots count from 1, so the span starts at Dogs[1] and covers DogCount entries.
  const std::span<const race::DogEntry> dogs(&keep.race.Dogs[1],
                                             static_cast<std::size_t>(keep.race.DogCount));
  const std::string rows = ArchiveRows(keep.name, keep.race, keep.odds);
  RecordFile archive(directory, std::string(kArchiveFileName), 1);
  OpenOrMake(archive);
  names.Refresh(archive);
  if (names.Has(keep.name)) {
    // The rewrite opens the archive by name itself and replaces it, so this handle is let go
    // first.
    archive.Close();
    const std::int64_t size = RewriteArchive(
        directory, names, [&](std::string_view race) { return race == keep.name; },
        [&](const PutBytes& put) { put(rows); });
    names.Wrote(keep.name, size);
    dogdb::SaveDogs(dogs, directory);
    return;
  }
  // The header first in an empty archive; a record left without its line end (a hand's edit)
  // ended, so that the race starts a record of its own.
  std::string appended(names.size() == 0 ? ArchiveHeader() : "");
  if (!names.ends_in_line_end()) appended += kLineEnd;
  appended += rows;
  // Worked out before the write: an archive of 5,000 bytes without a last line end and rows of 300
  // bytes give 5,000 + 2 + 300 = 5,302.
  const std::int64_t size = names.size() + static_cast<std::int64_t>(appended.size());
  try {
    dogdb::SaveDogs(dogs, directory, {&archive, Bytes(appended)});
  } catch (const files::RuntimeError& error) {
    // Made, or not: the file's size tells the next save which.
    if (error.change_made()) names.Wrote(keep.name, size);
    throw;
  }
  names.Wrote(keep.name, size);
}

std::int64_t RewriteArchive(files::DataDirectory& directory, ArchiveNames& names,
                            const std::function<bool(std::string_view race)>& dropped,
                            const std::function<void(const PutBytes& put)>& append) {
  // Emptied first, so that the set is built again from the records kept and a dropped race does
  // not stay in it.
  names.Forget();
  try {
    // The size stays -1 while names come in, so the set counts as unread until the caller's Wrote
    // gives the final size.
    return RewriteRows(
        directory, ArchiveFile(), dropped, [&](std::string_view race) { names.Wrote(race, -1); },
        append);
  } catch (...) {
    // The names gathered so far belong to a file that may not have taken the archive's place.
    names.Forget();
    throw;
  }
}

files::Recovery RecoverDataFiles(files::DataDirectory& directory) {
  // A temporary file added to the data directory needs its name here to be cleared after a kill.
  constexpr std::string_view kLeftovers[] = {dogdb::kDogIndexTempName, kArchiveTempName,
                                             kArchiveImportName, kResultsTempName};
  return files::RecoverChange(directory, kLeftovers);
}

}  // namespace archive
