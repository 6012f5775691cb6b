// One change of several files of the data directory, all or nothing: an undo journal.
//
// Before a byte of a file is written over, its present contents go into changes.jnl in
// the data directory, with each file's size and the name of every temporary file that will be
// renamed over a file, and the journal is flushed to disk; records added past a file's end need
// no copy, as cutting the file back to its size removes them. The change then writes its files
// and puts its temporary files in place. The first rename is the commit point: until it, the
// change can be undone from the journal (the old bytes written back, each file cut back to its
// size, the temporary files removed); after it only renames remain, which the journal names, so
// the change can be finished. A change that replaces no file commits when the journal goes.
//
// The journal is a series of sections, each its kind, its length, its contents and a CRC-32C
// of all three, so that a section cut short or torn by a power cut is known as such:
//
//   offset 0  u32  kind: 1 the change begins, 2 old bytes, 3 a replacement, 4 the end
//   offset 4  u32  length L of the contents
//   offset 8  L    contents
//   8 + L     u32  CRC-32C of the bytes from offset 0 to 8 + L
//
//   begins:      "HCJ1", u32 file count, then each file: u8 name length, the name, u64 its size
//   old bytes:   u32 the file's place in the begin section, u64 offset, the bytes
//   replacement: u8 length and the temporary file's name, u8 length and the target's name
//   end:         u64 the number of sections before it
//
// The journal is whole when its end section counts every section before it. A journal that is
// not whole was never trusted: no byte was written over, and only what was added past the files'
// ends (and the temporary files) are taken back. All integers are little-endian.
//
// Another file joins a change by being named in Begin (what is appended to it is cut off, what
// is written over is covered) or by a FileReplacement handed to Replacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_replacement.h"
#include "files/file_system.h"

namespace files {

inline constexpr std::string_view kChangeJournalName = "changes.jnl";

class ChangeJournal {
 public:
  explicit ChangeJournal(DataDirectory& directory);
  // A change begun and neither finished nor undone is undone, quietly.
  ~ChangeJournal();
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  // Starts the change of `files`, each open for writing: the journal is made, holding their sizes
  // now. A data directory that refuses changes (it could not be locked) refuses it, error 5.
  // With `at_once`, the journal and its name are on disk when this returns, so that the files may
  // grow from then on; otherwise nothing may be written before Seal.
  void Begin(std::span<RecordFile* const> files, bool at_once);
  bool begun() const { return begun_; }

  // Bytes of the change's file `file` (its place in Begin's list), from `offset`, as they are
  // now, before the change writes over them.
  void Cover(std::size_t file, std::int64_t offset, std::span<const std::uint8_t> old_bytes);
  // The change will put `replacement`'s temporary file, which exists now, in place of its target.
  void Replacing(const FileReplacement& replacement);
  // Writes the rest of the journal and its end and flushes it, after the names of the journal and
  // of every temporary file are on disk: from now on the covered bytes may be written over.
  void Seal();
  // Every byte written and every replacement in place: the journal goes. For a change that
  // replaces no file this is its commit point, and the directory is flushed after it. Once the
  // journal is gone the change is made whatever else fails.
  void Finish();
  bool finished() const { return finished_; }

  // The change's file `file` (its place in Begin's list) is whole as it stands and is to stay
  // so, whatever becomes of the rest: an Undo by this program leaves it as it is. The recovery
  // of a later program, which has only the journal, still takes it back with the rest.
  void Keep(std::size_t file);

  // Takes the change back from what the journal on disk says, as the next program's recovery
  // would (after the first rename, that finishes it), but for the files kept. False when that
  // failed too: the journal stays for the next program.
  bool Undo();

 private:
  void Add(std::uint32_t kind, std::span<const std::uint8_t> contents);
  void WriteOut();

  DataDirectory& directory_;
  RecordFile file_;
  std::vector<std::uint8_t> pending_;  // sections not yet written
  std::int64_t written_ = 0;           // bytes of the journal written
  std::uint64_t sections_ = 0;
  std::size_t files_ = 0;
  bool begun_ = false;
  bool names_on_disk_ = false;  // the journal's name and every temporary file's
  bool replaces_ = false;
  bool finished_ = false;
  std::vector<std::string> journal_names_;  // the files of Begin, in order
  std::vector<std::string> kept_;           // the names of those kept
};

// What the recovery found and did.
enum class Recovery {
  kNothing,   // no change was under way
  kUndone,    // a change that had not committed was taken back
  kFinished,  // a change that had committed was finished
};

// The recovery every program runs, under the data directory's lock, before it reads or writes
// the files a change may write: an unfinished change undone or finished as its journal says,
// and the temporary files named in `leftovers` removed where no change needs them. A directory
// that refuses changes and holds a journal is error 5 (the files may be half changed).
Recovery RecoverChange(DataDirectory& directory, std::span<const std::string_view> leftovers);

}  // namespace files
