/*
 * Gathers an undo journal's sections in memory, writes them to disk and reads them back to undo or
 * finish a change. A change runs Begin, then Cover and Replacing as needed, then Seal and Finish;
 * the first four build sections that Add frames and WriteOut puts in the file. Undo and
 * RecoverChange meet in RecoverKeeping, which goes by the journal on disk: ReadJournal yields the
 * sections up to the first bad one, then TakeBack or Complete runs. Both delete the journal only
 * after their work on the target files, so an interrupted recovery can start over.
 */
#include "files/change_journal.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "files/checksum.h"
#include "files/little_endian.h"
#include "files/runtime_error.h"

namespace files {
namespace {

// These values are stored in the journal, so a journal left by an earlier run is read by them;
// they must not be renumbered.
enum : std::uint32_t { kBegins = 1, kOldBytes = 2, kReplacement = 3, kEnd = 4 };

constexpr std::array<std::uint8_t, 4> kMagic = {'H', 'C', 'J', '1'};
constexpr std::size_t kSectionHead = 8;   // kind and length
constexpr std::size_t kSectionTail = 4;   // the CRC
constexpr std::size_t kOldBytesHead = 12;  // file and offset
// Sections are gathered in memory and written a large piece at a time.
constexpr std::size_t kWriteOutBytes = std::size_t{1} << 20;

// The length is stored in one byte, so a name may have at most 255 bytes.
void PutName(std::vector<std::uint8_t>& out, std::string_view name) {
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

template <typename Int>
void PutInt(std::vector<std::uint8_t>& out, Int value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(Int));
  PutLEAt<Int>(out, at, value);
}

// ---- Reading a journal back ------------------------------------------------------------------

struct FileSize {
  std::string name;
  std::int64_t size;
};
struct OldBytes {
  std::size_t file;
  std::int64_t offset;
  // A view into the buffer given to ReadJournal, which must outlive the JournalRead.
  std::span<const std::uint8_t> bytes;
};
struct Replacement {
  std::string temporary, target;
};

// The sections of a journal up to the first one that is cut short, torn or out of place.
struct JournalRead {
  bool begun = false;
  // Set only by an end section whose count matches; without it a change is never finished, only
  // taken back.
  bool whole = false;
  std::vector<FileSize> files;
  std::vector<OldBytes> old;
  std::vector<Replacement> replacements;
};

// Reads the contents of one section; false when they make no sense.
class Contents {
 public:
  explicit Contents(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <typename Int>
  bool Get(Int& value) {
    // at_ never passes the size, so the subtraction cannot wrap. On failure neither value nor at_
    // changes.
    if (bytes_.size() - at_ < sizeof(Int)) return false;
    value = GetLEAt<Int>(bytes_, at_);
    at_ += sizeof(Int);
    return true;
  }
  bool GetName(std::string& name) {
    std::uint8_t length = 0;
    if (!Get(length) || bytes_.size() - at_ < length || length == 0) return false;
    name.assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    // A name must denote an entry of the data directory itself, since recovery writes, renames and
    // deletes by it.
    return name.find('/') == std::string::npos && name != "." && name != "..";
  }
  std::span<const std::uint8_t> Rest() {
    const std::span<const std::uint8_t> rest = bytes_.subspan(at_);
    at_ = bytes_.size();
    return rest;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Returning false stops the reader, which is not always an error: the end section does so too,
// after setting whole. `before` is the number of sections already accepted; at 0 only a begin
// section will do, and later a second one falls to the default case and is refused.
bool ReadSection(JournalRead& journal, std::uint32_t kind, Contents contents,
                 std::uint64_t before) {
  if (before == 0) {
    if (kind != kBegins) return false;
    std::array<std::uint8_t, 4> magic{};
    for (std::uint8_t& byte : magic) {
      if (!contents.Get(byte)) return false;
    }
    std::uint32_t count = 0;
    if (magic != kMagic || !contents.Get(count)) return false;
    // The count is not checked beforehand: the first entry that the contents cannot supply ends
    // the loop.
    for (std::uint32_t i = 0; i < count; ++i) {
      FileSize file;
      if (!contents.GetName(file.name) || !contents.Get(file.size) || file.size < 0) return false;
      journal.files.push_back(std::move(file));
    }
    journal.begun = contents.AtEnd();
    return journal.begun;
  }
  switch (kind) {
    case kOldBytes: {
      std::uint32_t file = 0;
      OldBytes old{};
      if (!contents.Get(file) || !contents.Get(old.offset) || file >= journal.files.size() ||
          old.offset < 0) {
        return false;
      }
      old.file = file;
      old.bytes = contents.Rest();
      journal.old.push_back(old);
      return true;
    }
    case kReplacement: {
      Replacement replacement;
      if (!contents.GetName(replacement.temporary) || !contents.GetName(replacement.target) ||
          !contents.AtEnd()) {
        return false;
      }
      journal.replacements.push_back(std::move(replacement));
      return true;
    }
    case kEnd: {
      std::uint64_t count = 0;
      // After a begin section and two of old bytes, `before` is 3, so the end section must hold 3.
      journal.whole = contents.Get(count) && contents.AtEnd() && count == before;
      return false;  // nothing after the end counts
    }
    default: return false;
  }
}

JournalRead ReadJournal(std::span<const std::uint8_t> bytes) {
  JournalRead journal;
  std::uint64_t sections = 0;
  for (std::size_t at = 0; bytes.size() - at >= kSectionHead + kSectionTail;) {
    const std::uint32_t kind = GetLEAt<std::uint32_t>(bytes, at);
    const std::uint32_t length = GetLEAt<std::uint32_t>(bytes, at + 4);
    // The fixed parts are subtracted from what remains instead of being added to length, so a huge
    // length cannot overflow. With 30 bytes left, up to 18 may be contents.
    if (bytes.size() - at - kSectionHead - kSectionTail < length) break;
    const std::size_t crc_at = at + kSectionHead + length;
    if (Crc32c(bytes.subspan(at, crc_at - at)) != GetLEAt<std::uint32_t>(bytes, crc_at)) break;
    if (!ReadSection(journal, kind, Contents(bytes.subspan(at + kSectionHead, length)), sections)) {
      break;
    }
    ++sections;
    at = crc_at + kSectionTail;
  }
  return journal;
}

bool Exists(DataDirectory& directory, std::string_view name) {
  return !directory.ActualName(name).empty();
}

// A temporary file is never read, so one that cannot be removed (a directory in its place)
// does no harm: the next change's own removal of it fails that change instead.
bool RemoveIfThere(DataDirectory& directory, std::string_view name) {
  if (!Exists(directory, name)) return false;
  try {
    directory.Delete(name);
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// Old bytes back in place and each file cut back to its size, then flushed, before the journal
// that could do it again goes; then the temporary files. The files named in `kept` stay as they
// are.
void TakeBack(DataDirectory& directory, const JournalRead& journal,
              std::span<const std::string> kept) {
  // A kept file's entry stays empty, and the loops below pass over it. The vector still has one
  // entry per journal file, as old bytes refer to files by place.
  std::vector<std::optional<RecordFile>> files(journal.files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::find(kept.begin(), kept.end(), journal.files[i].name) != kept.end()) continue;
    files[i].emplace(directory, journal.files[i].name, 1);
    files[i]->Open(RecordFile::Access::kReadWrite);
  }
  // Latest first, so that bytes covered twice end as the earliest copy has them.
  for (auto old = journal.old.rbegin(); old != journal.old.rend(); ++old) {
    if (files[old->file]) files[old->file]->Write(old->offset, old->bytes);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) continue;
    // Only a file that grew is cut.
    if (files[i]->SizeInBytes() > journal.files[i].size) files[i]->Truncate(journal.files[i].size);
    files[i]->Flush();
    files[i]->Close();
  }
  directory.Delete(kChangeJournalName);
  directory.Sync();
  for (const Replacement& replacement : journal.replacements) {
    RemoveIfThere(directory, replacement.temporary);
  }
}

// Past the commit point only renames are left: each temporary file still there takes its
// target's name.
void Complete(DataDirectory& directory, const JournalRead& journal) {
  for (const Replacement& replacement : journal.replacements) {
    // A missing temporary file means its rename was already done, so a recovery interrupted here
    // can be repeated.
    if (Exists(directory, replacement.temporary)) {
      directory.Rename(replacement.temporary, replacement.target);
    }
  }
  // The renames must be on disk before the journal goes, as nothing else names those still to be
  // done.
  directory.Sync();
  directory.Delete(kChangeJournalName);
}

// Declared ahead because Undo calls it before its definition.
Recovery RecoverKeeping(DataDirectory& directory, std::span<const std::string_view> leftovers,
                        std::span<const std::string> kept);

}  // namespace

// ---- Writing one ---------------------------------------------------------------------------

ChangeJournal::ChangeJournal(DataDirectory& directory)
    : directory_(directory), file_(directory, std::string(kChangeJournalName), 1) {}

ChangeJournal::~ChangeJournal() {
  // Undo catches everything it meets and reports by its result, so nothing is thrown out of the
  // destructor.
  if (begun_ && !finished_) Undo();
}

void ChangeJournal::Add(std::uint32_t kind, std::span<const std::uint8_t> contents) {
  const std::size_t at = pending_.size();
  PutInt<std::uint32_t>(pending_, kind);
  PutInt<std::uint32_t>(pending_, static_cast<std::uint32_t>(contents.size()));
  pending_.insert(pending_.end(), contents.begin(), contents.end());
  // The CRC is computed before PutInt grows the buffer, so it covers kind, length and contents but
  // not itself.
  PutInt<std::uint32_t>(pending_, Crc32c(std::span(pending_).subspan(at)));
  ++sections_;
  if (pending_.size() >= kWriteOutBytes) WriteOut();
}

void ChangeJournal::WriteOut() {
  if (pending_.empty()) return;
  file_.Write(written_, pending_);
  // The position advances and the buffer empties only after Write returns; if it throws, the
  // sections are still pending.
  written_ += static_cast<std::int64_t>(pending_.size());
  pending_.clear();
}

void ChangeJournal::Begin(std::span<RecordFile* const> files, bool at_once) {
  // Checked before anything is created, so a refused change leaves begun_ false and nothing to
  // undo.
  if (directory_.changes_refused()) throw RuntimeError(kErrorAccessDenied, directory_.path());
  std::vector<std::uint8_t> contents(kMagic.begin(), kMagic.end());
  PutInt<std::uint32_t>(contents, static_cast<std::uint32_t>(files.size()));
  for (RecordFile* file : files) {
    PutName(contents, file->name());
    PutInt<std::int64_t>(contents, file->SizeInBytes());
    journal_names_.push_back(file->name());
  }
  file_.Create();
  // Set only after Create returns: were Create to throw, the destructor would not start a recovery
  // for a change that has no journal of its own.
  begun_ = true;
  files_ = files.size();
  Add(kBegins, contents);
  if (at_once) {
    WriteOut();
    file_.Flush();
    directory_.Sync();
    names_on_disk_ = true;
  }
}

// `file` must be a place in Begin's list; the reader stops at a section with a larger one, and the
// journal then does not count as whole.
void ChangeJournal::Cover(std::size_t file, std::int64_t offset,
                          std::span<const std::uint8_t> old_bytes) {
  std::vector<std::uint8_t> contents;
  contents.reserve(kOldBytesHead + old_bytes.size());
  PutInt<std::uint32_t>(contents, static_cast<std::uint32_t>(file));
  PutInt<std::int64_t>(contents, offset);
  contents.insert(contents.end(), old_bytes.begin(), old_bytes.end());
  Add(kOldBytes, contents);
}

void ChangeJournal::Replacing(const FileReplacement& replacement) {
  std::vector<std::uint8_t> contents;
  PutName(contents, replacement.temporary_name());
  PutName(contents, replacement.target_name());
  Add(kReplacement, contents);
  replaces_ = true;
  // The temporary file's name is new in the directory, so Seal has to flush the directory again
  // even after a Begin with at_once.
  names_on_disk_ = false;
}

void ChangeJournal::Seal() {
  // This must precede the end section. Recovery takes a whole journal with a temporary file
  // missing as committed, so a name lost in a power cut would pass for a rename already made.
  if (!names_on_disk_) {
    directory_.Sync();
    names_on_disk_ = true;
  }
  std::vector<std::uint8_t> count;
  // sections_ is read before Add raises it, so the end section does not count itself.
  PutInt<std::uint64_t>(count, sections_);
  Add(kEnd, count);
  WriteOut();
  file_.Flush();
}

void ChangeJournal::Finish() {
  file_.Close();
  directory_.Delete(kChangeJournalName);
  // Set before the Sync, so that if Sync throws, the destructor does not try to undo a change
  // already made.
  finished_ = true;
  if (!replaces_) directory_.Sync();
}

void ChangeJournal::Keep(std::size_t file) {
  // Begin's list is in the begin section, the first one gathered.
  kept_.push_back(journal_names_.at(file));
}

// Sections still pending are not written out: they can only belong to a change not yet sealed,
// whose covered bytes are still untouched. A failure to close is ignored, as the recovery opens
// the journal anew by name.
bool ChangeJournal::Undo() {
  if (!begun_ || finished_) return true;
  try {
    file_.Close();
  } catch (...) {
  }
  try {
    RecoverKeeping(directory_, {}, kept_);
    finished_ = true;  // nothing is left to take back
    return true;
  } catch (...) {
    return false;  // the journal stays, for the next program's recovery
  }
}

// ---- The recovery ---------------------------------------------------------------------------

Recovery RecoverChange(DataDirectory& directory, std::span<const std::string_view> leftovers) {
  return RecoverKeeping(directory, leftovers, {});
}

namespace {

Recovery RecoverKeeping(DataDirectory& directory, std::span<const std::string_view> leftovers,
                        std::span<const std::string> kept) {
  const auto remove_leftovers = [&] {
    bool removed = false;
    // RemoveIfThere stands on the left of || so that it runs for each name, even after one was
    // removed.
    for (const std::string_view name : leftovers) removed = RemoveIfThere(directory, name) || removed;
    return removed;
  };
  if (!Exists(directory, kChangeJournalName)) {
    if (directory.changes_refused()) return Recovery::kNothing;
    // Temporary files without a journal come from a change that never committed, so removing one
    // is reported as undone.
    return remove_leftovers() ? Recovery::kUndone : Recovery::kNothing;
  }
  if (directory.changes_refused()) {
    throw RuntimeError(kErrorAccessDenied, std::string(kChangeJournalName));
  }
  std::vector<std::uint8_t> bytes;
  {
    RecordFile file(directory, std::string(kChangeJournalName), 1);
    file.Open(RecordFile::Access::kRead);
    bytes.resize(static_cast<std::size_t>(file.SizeInBytes()));
    if (!bytes.empty()) file.Read(0, bytes);
  }
  const JournalRead journal = ReadJournal(bytes);
  // With two replacements and only the first renamed, one temporary file is missing: the change is
  // committed and Complete renames the second. With both still there, or no replacements at all,
  // it is taken back.
  const bool committed =
      journal.whole &&
      std::any_of(journal.replacements.begin(), journal.replacements.end(),
                  [&](const Replacement& r) { return !Exists(directory, r.temporary); });
  if (committed) {
    Complete(directory, journal);
    // The leftovers go last, since Complete may still need a temporary file that is among them.
    remove_leftovers();
    return Recovery::kFinished;
  }
  TakeBack(directory, journal, kept);
  remove_leftovers();
  return Recovery::kUndone;
}

}  // namespace

}  // namespace files
