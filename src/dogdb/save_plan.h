// What a save of the dog database writes, worked out in full before a byte is written: every
// record number settled, every record's final image, the new index's entries in order. The save
// of one race and the batch of many each make one; one commit follows it, all or nothing,
// through the data directory's change journal:
//
//   1. the new index merged into dogindex.tmp (a damaged index stops it here);
//   2. the journal: DOGINFO.DAT's size and the records to be written over as they are now, and
//      the name of the new index, flushed;
//   3. the records appended and written over, and DOGINFO.DAT flushed;
//   4. the new index renamed over the old one (the commit point), the directory flushed;
//   5. the journal removed (the commit point of a save that keeps its index), and then the
//      directory flushed.
//
// A failure before the commit point takes the change back at once; a failure after it leaves
// the change made, and says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "files/change_journal.h"
#include "files/file_system.h"
#include "dogdb/dog_database.h"
#include "race/dog_entry_image.h"

namespace dogdb {

using RecordImage = std::span<const std::uint8_t, race::kDogEntryBytes>;

struct SavePlan {
  // DOGINFO.DAT before the save: its whole records, and its size in bytes (a part of a record
  // after them is written over by the first appended one).
  std::int64_t stored = 0;
  std::int64_t stored_bytes = 0;
  // Records the save appends, from `stored` on.
  std::int64_t appended = 0;
  // Records written over, ascending, each once, and the final image of overwritten[i].
  std::span<const std::int32_t> overwritten;
  std::function<RecordImage(std::size_t)> overwritten_image;
  // Appended records not yet on disk: hands each run of them to `write`, its first record and
  // its images, one after another.
  using WriteRun = std::function<void(std::int64_t first, std::span<const std::uint8_t> images)>;
  std::function<void(const WriteRun& write)> held_appends;
  // Whether the index changes, and then the entries merged into it, in index order (named ones
  // ascending, then "dupe" ones), 22 bytes each: each takes the place of the old entry of its
  // name, a "dupe" one of the next old "dupe" entry.
  bool index_changes = false;
  std::span<const std::uint8_t> entries;
  // A thread of its own may merge the new index while many records are written over.
  bool merge_beside = true;
};

// Carries out `plan`. `index` is DOGINDEX.DAT, open for reading, and `old_entries` its whole
// entries as mapped; `info` is DOGINFO.DAT, open for writing. `journal` may have begun already
// (the batch begins it before its first appended records go out), unless `also` names a file.
// A failure before the commit point leaves both files as they were and throws the run-time
// error; one after it throws the error marked as coming after the change was made. What `also`
// appends goes out and is flushed after the journal and before any record (step 3).
void CommitSave(files::DataDirectory& directory, files::RecordFile& info, files::RecordFile& index,
                std::span<const std::uint8_t> old_entries, const SavePlan& plan,
                files::ChangeJournal& journal, const AlsoAppended& also = {});

}  // namespace dogdb
