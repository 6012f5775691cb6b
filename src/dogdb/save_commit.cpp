#include <algorithm>
#include <cassert>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dogdb/dog_database.h"
#include "dogdb/save_plan.h"
#include "files/file_replacement.h"
#include "files/little_endian.h"
#include "files/runtime_error.h"

namespace dogdb {
namespace {

using files::RecordFile;

constexpr std::size_t kIndexRecordNumberAt = 18;

// The new index is written in windows of whole blocks, a block being this many entries, 22
// whole pages; each window starts at a multiple of the block. The windows grow from one block
// to a dozen, a megabyte, the size the page cache takes at its cheapest.
constexpr std::size_t kIndexBlockEntries = 4096;
static_assert(kIndexBlockEntries * kDogIndexEntryBytes % 4096 == 0);
constexpr std::size_t kIndexWindowEntries = 12 * kIndexBlockEntries;

// From this many records written over, their copies go into the journal while the new index is
// merged beside them.
constexpr std::size_t kCoverBeside = 4096;

// Records written over at most this many apart share a write, of at most this many records.
constexpr std::int64_t kRunGap = 7;
constexpr std::int64_t kRunRecords = 8192;

// ---- The merge ------------------------------------------------------------------------------

std::string_view NameAt(std::span<const std::uint8_t> entries, std::size_t entry) {
  return DogIndexEntryName(
      entries.subspan(entry * kDogIndexEntryBytes).first<kDogIndexEntryBytes>());
}

// With a limit, an old entry naming a record outside DOGINFO.DAT is a damaged database: it
// would name a dog appended now. One pass over the record numbers alone, as the entries come
// into the window to be written, while they are in the cache.
class RecordCheck {
 public:
  RecordCheck(bool on, std::int64_t records, const std::string& file_name)
      : on_(on), file_name_(file_name) {
    // Read unsigned, a negative number is at least 2^31, past every record a number can name.
    end_ = static_cast<std::uint32_t>(std::min<std::int64_t>(records, kPast));
  }

  void operator()(std::span<const std::uint8_t> entries) const {
    if (!on_) return;
    std::uint32_t highest = 0;
    for (std::size_t at = kIndexRecordNumberAt; at < entries.size(); at += kDogIndexEntryBytes) {
      highest = std::max(highest, files::GetLEAt<std::uint32_t>(entries, at));
    }
    if (highest >= end_) throw files::RuntimeError(files::kErrorDiskRead, file_name_);
  }

 private:
  static constexpr std::int64_t kPast = std::int64_t{1} << 31;
  bool on_;
  const std::string& file_name_;
  std::uint32_t end_ = 0;
};

// The new index, written from its start onwards a window at a time: old entries are read
// into place in the window and checked there, new ones copied between them, and the full
// window written in one piece. The old entries are read from the file, not the mapping, so a
// file another program cuts short meanwhile is a failed read, never a fault.
class NewIndexWriter {
 public:
  NewIndexWriter(RecordFile& old_index, RecordFile& file, const RecordCheck& check)
      : old_(old_index),
        file_(file),
        check_(check),
        window_(std::make_unique_for_overwrite<std::uint8_t[]>(kIndexWindowEntries *
                                                               kDogIndexEntryBytes)) {}

  // Old entries `from` up to `to` (from 0, `to` excluded).
  void PutOld(std::size_t from, std::size_t to) {
    while (from < to) {
      const std::size_t count = std::min(size_ - filled_, to - from);
      const std::span<std::uint8_t> part = Window().subspan(filled_ * kDogIndexEntryBytes,
                                                            count * kDogIndexEntryBytes);
      old_.Read(static_cast<std::int64_t>(from), part);
      check_(part);
      from += count;
      filled_ += count;
      if (filled_ == size_) WriteOut();
    }
  }
  void PutNew(std::span<const std::uint8_t, kDogIndexEntryBytes> entry) {
    std::copy(entry.begin(), entry.end(), Window().begin() + static_cast<std::ptrdiff_t>(
                                                                 filled_ * kDogIndexEntryBytes));
    if (++filled_ == size_) WriteOut();
  }
  void Finish() { WriteOut(); }

 private:
  std::span<std::uint8_t> Window() {
    return {window_.get(), kIndexWindowEntries * kDogIndexEntryBytes};
  }
  void WriteOut() {
    if (filled_ == 0) return;
    file_.Write(written_, Window().first(filled_ * kDogIndexEntryBytes));
    written_ += static_cast<std::int64_t>(filled_);
    filled_ = 0;
    size_ = std::min(2 * size_, kIndexWindowEntries);
  }

  RecordFile& old_;
  RecordFile& file_;
  const RecordCheck& check_;
  std::unique_ptr<std::uint8_t[]> window_;
  std::size_t size_ = kIndexBlockEntries;  // entries the window holds now
  std::size_t filled_ = 0;
  std::int64_t written_ = 0;
};

// Both sides in index order. Each new entry goes where the search over the old entries after
// the last one puts it, and the old runs between are copied whole; an old entry right there
// with the new entry's name is dropped, so a saved dog keeps one entry, carrying the record
// just written (and a "dupe" entry takes the place of an old one). Every old entry passes the
// check, a dropped one too.
void MergeIndex(std::span<const std::uint8_t> old_entries, RecordFile& old_index,
                std::span<const std::uint8_t> entries, RecordFile& new_index,
                const RecordCheck& check) {
  const std::size_t count = old_entries.size() / kDogIndexEntryBytes;
  NewIndexWriter out(old_index, new_index, check);
  std::size_t next = 0;  // the first old entry not yet passed
  for (std::size_t at = 0; at < entries.size(); at += kDogIndexEntryBytes) {
    const auto entry = entries.subspan(at).first<kDogIndexEntryBytes>();
    const std::string_view name = DogIndexEntryName(entry);
    std::size_t place = FirstEntryNotBefore(old_entries, next, name);
    out.PutOld(next, place);
    out.PutNew(entry);
    if (place < count && NameAt(old_entries, place) == name) {
      check(old_entries.subspan(place * kDogIndexEntryBytes, kDogIndexEntryBytes));
      ++place;
    }
    next = place;
  }
  out.PutOld(next, count);
  out.Finish();
}

// ---- The records ----------------------------------------------------------------------------

// Hands each run of the records written over to `visit` (the places of its first and last in
// the list): records a few apart go in one write with the ones between them as they stand,
// since a write of part of a page is the system's read and write of the page anyway, and one
// large write costs far less than many small ones.
template <typename Visit>
void ForEachRun(std::span<const std::int32_t> records, Visit visit) {
  for (std::size_t first = 0; first < records.size();) {
    std::size_t last = first;
    while (last + 1 < records.size() && records[last + 1] - records[last] <= kRunGap + 1 &&
           records[last + 1] - records[first] < kRunRecords) {
      ++last;
    }
    visit(first, last);
    first = last + 1;
  }
}

// The records of the run as they are now.
void ReadRun(RecordFile& info, std::span<const std::int32_t> records, std::size_t first,
             std::size_t last, std::vector<std::uint8_t>& run) {
  run.resize(static_cast<std::size_t>(records[last] - records[first] + 1) * race::kDogEntryBytes);
  info.Read(records[first], run);
}

// Every old record the save writes over, as it is now, into the journal: each group of
// neighbours in one piece (the records between them are written back as they are, so need no
// copy). Records appended by this change need none either: the undo cuts them off.
void CoverRecords(RecordFile& info, const SavePlan& plan, files::ChangeJournal& journal) {
  const std::span<const std::int32_t> records = plan.overwritten;
  const std::size_t old = static_cast<std::size_t>(
      std::lower_bound(records.begin(), records.end(), plan.stored) - records.begin());
  std::vector<std::uint8_t> run;
  ForEachRun(records.first(old), [&](std::size_t first, std::size_t last) {
    ReadRun(info, records, first, last, run);
    for (std::size_t group = first; group <= last;) {
      std::size_t end = group + 1;
      while (end <= last && records[end] == records[end - 1] + 1) ++end;
      const auto from =
          static_cast<std::size_t>(records[group] - records[first]) * race::kDogEntryBytes;
      journal.Cover(0, std::int64_t{records[group]} * std::int64_t{race::kDogEntryBytes},
                    std::span(run).subspan(from, (end - group) * race::kDogEntryBytes));
      group = end;
    }
  });
  // The first appended record writes over the part of a record the file ends with.
  const std::int64_t whole = plan.stored * std::int64_t{race::kDogEntryBytes};
  if (plan.appended > 0 && plan.stored_bytes > whole) {
    std::vector<std::uint8_t> tail(race::kDogEntryBytes);
    tail.resize(info.ReadAvailable(plan.stored, tail));
    journal.Cover(0, whole, tail);
  }
}

void WriteOverwritten(RecordFile& info, const SavePlan& plan) {
  const std::span<const std::int32_t> records = plan.overwritten;
  std::vector<std::uint8_t> run;
  ForEachRun(records, [&](std::size_t first, std::size_t last) {
    const std::size_t count = static_cast<std::size_t>(records[last] - records[first] + 1);
    if (count > last - first + 1) {
      ReadRun(info, records, first, last, run);
    } else {
      run.resize(count * race::kDogEntryBytes);
    }
    for (std::size_t i = first; i <= last; ++i) {
      const RecordImage image = plan.overwritten_image(i);
      std::copy(image.begin(), image.end(),
                run.begin() + static_cast<std::ptrdiff_t>(
                                  static_cast<std::size_t>(records[i] - records[first]) *
                                  race::kDogEntryBytes));
    }
    info.Write(records[first], run);
  });
}

}  // namespace

void CommitSave(files::DataDirectory& directory, RecordFile& info, RecordFile& index,
                std::span<const std::uint8_t> old_entries, const SavePlan& plan,
                files::ChangeJournal& journal, const AlsoAppended& also) {
  // A directory run without its lock, as nothing can be written there, refuses the change
  // before any file is made.
  if (directory.changes_refused()) {
    throw files::RuntimeError(files::kErrorAccessDenied, directory.path());
  }
  std::optional<files::FileReplacement> new_index;
  try {
    const RecordCheck check(plan.appended > 0, plan.stored, info.name());
    std::future<void> merged;
    if (plan.index_changes) {
      new_index.emplace(directory, std::string(kDogIndexTempName), std::string(kDogIndexFileName),
                        kDogIndexEntryBytes);
      // Many records to cover: the new index is merged meanwhile, each on files of its own.
      const auto merge = [&] { MergeIndex(old_entries, index, plan.entries, new_index->file(), check); };
      if (plan.merge_beside && plan.overwritten.size() >= kCoverBeside) {
        merged = std::async(std::launch::async, merge);
      } else {
        merge();
      }
    }
    // Another file joins a journal begun here, as its second file.
    assert(also.file == nullptr || !journal.begun());
    std::int64_t also_at = 0;
    if (!journal.begun()) {
      RecordFile* const changed[] = {&info, also.file};
      if (also.file != nullptr) also_at = also.file->SizeInBytes();
      journal.Begin(std::span(changed).first(also.file != nullptr ? 2 : 1), /*at_once=*/false);
    }
    try {
      CoverRecords(info, plan, journal);
    } catch (...) {
      if (merged.valid()) merged.wait();
      throw;
    }
    if (merged.valid()) merged.get();
    if (new_index) journal.Replacing(*new_index);
    journal.Seal();

    if (also.file != nullptr) {
      also.file->Write(also_at, also.bytes);
      also.file->Flush();
      journal.Keep(1);
    }
    if (plan.held_appends) {
      plan.held_appends([&](std::int64_t first, std::span<const std::uint8_t> images) {
        info.Write(first, images);
      });
    }
    WriteOverwritten(info, plan);
    info.Flush();
    if (new_index) new_index->PutInPlace(index);  // the commit point; closes the mapping
    journal.Finish();
  } catch (files::RuntimeError& error) {
    const bool made = journal.finished() || (new_index && new_index->renamed());
    if (!made) {
      journal.Undo();
      throw;
    }
    if (!journal.finished()) {
      try {
        journal.Finish();
      } catch (const files::RuntimeError&) {
      }
    }
    error.set_change_made();
    throw;
  } catch (...) {
    if (!journal.finished() && !(new_index && new_index->renamed())) journal.Undo();
    throw;
  }
}

}  // namespace dogdb
