// The dog database: DOGINFO.DAT, 565-byte DogEntry images addressed by position and never
// deleted, and DOGINDEX.DAT, 22-byte entries in ascending name order for a binary search. A dog
// keeps its record for good: a save overwrites a known dog in place, appends a new one, and
// rebuilds the index by a sorted merge into dogindex.tmp, which then replaces the index; a race
// of known dogs leaves the index as it is. Every save is all or nothing, through the data
// directory's change journal. The index stays mapped and DOGINFO.DAT open for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/text.h"
#include "files/change_journal.h"
#include "files/file_system.h"
#include "race/records.h"

namespace dogdb {

inline constexpr std::string_view kDogInfoFileName = "doginfo.dat";
inline constexpr std::string_view kDogIndexFileName = "dogindex.dat";
inline constexpr std::string_view kDogIndexTempName = "dogindex.tmp";

// The name that a save gives the index entries of all but one of several dogs of the race with
// the same name. Typed names are capitals, so it sorts after every one of them.
inline constexpr std::string_view kDupeName = "dupe";

struct DogIndexEntry {
  Text<17> Name;
  std::int32_t RecordNumber = 0;  // position in DOGINFO.DAT, from 0
};

inline constexpr std::size_t kDogIndexEntryBytes = 22;

// Name (length byte and 17 characters) at 0, RecordNumber little-endian at 18.
void EncodeDogIndexEntry(const DogIndexEntry& entry,
                         std::span<std::uint8_t, kDogIndexEntryBytes> image);
// A length byte above 17 is cut to 17.
DogIndexEntry DecodeDogIndexEntry(std::span<const std::uint8_t, kDogIndexEntryBytes> image);

// The entry's name in place, cut to 17 characters as the decoder cuts it.
inline std::string_view DogIndexEntryName(std::span<const std::uint8_t, kDogIndexEntryBytes> image) {
  constexpr std::size_t kCapacity = Text<17>::kCapacity;
  return std::string_view(reinterpret_cast<const char*>(image.data() + 1),
                          image[0] < kCapacity ? image[0] : kCapacity);
}

// Names compare byte by byte as unsigned codes, a name before every longer name it begins.
int CompareDogNames(std::string_view a, std::string_view b);

// The binary search over `count` index entries, `entry_at(i)` giving the 22 bytes of entry i
// (from 0): one entry read per probe, none when there are none. The entry when its name is
// exactly `name`.
template <typename EntryAt>
std::optional<DogIndexEntry> SearchDogIndex(std::int64_t count, EntryAt entry_at,
                                            std::string_view name) {
  if (count == 0) return std::nullopt;
  std::int64_t lo = 1;
  std::int64_t hi = count;
  int order;
  do {
    const std::int64_t mid = (lo + hi) / 2;
    const std::span<const std::uint8_t, kDogIndexEntryBytes> entry = entry_at(mid - 1);
    order = CompareDogNames(name, DogIndexEntryName(entry));
    if (order == 0) return DecodeDogIndexEntry(entry);
    if (order < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  } while (lo <= hi);
  return std::nullopt;
}

// The search over DOGINDEX.DAT, which stays open and mapped for the run.
std::optional<DogIndexEntry> FindDogIndexEntry(files::DataDirectory& files,
                                               std::string_view name);

// The stored dog of exactly this name (identity, Post and the six rows); nothing when the
// index has no such name.
std::optional<race::DogEntry> LoadDog(files::DataDirectory& files, std::string_view name);

// A dog of a save and the index entry it will have.
struct WorkingPair {
  DogIndexEntry entry;
  race::DogEntry dog;
};

// The save's working list in index order, by bubble passes over the entries' names. Of two
// neighbours with the same name the lower one is renamed "dupe" first, which sorts after every
// typed name, so of several dogs with one name the one from the highest slot keeps it.
void SortWorkingList(std::span<WorkingPair> pairs);

// The first of the sorted index entries from `from` on whose name does not sort before `name`,
// where a merge puts `name`: steps doubling from `from`, then halving, so that a few names
// merged into a long index cost a few probes each and many names a step or two.
std::size_t FirstEntryNotBefore(std::span<const std::uint8_t> entries, std::size_t from,
                                std::string_view name);

// The record at `number` of DOGINFO.DAT (open). One that no save can have written (a text
// longer than its box) is never taken for a dog: error 100, as for a damaged index.
race::DogEntry ReadDogRecord(files::RecordFile& info, std::int32_t number);

// Bytes a save appends to another file of the data directory as one part of its change, before
// any dog record is written: their write or flush failing fails the save with nothing changed;
// once flushed they stay, though the dogs' part fail after them. (A kill leaves the journal, and
// the next program's recovery takes them back with the rest.) `file` is open for writing, its
// records of one byte.
struct AlsoAppended {
  files::RecordFile* file = nullptr;
  std::span<const std::uint8_t> bytes;
};

// Writes the dogs (at most nine, in slot order) into the database, all or nothing (see
// save_plan.h), with what `also` appends. When every dog is in the index under its own name,
// only their records are written. A failure before the change is made leaves both files as they
// were and throws the run-time error; a failure after it throws the error marked as such
// (change_made). A save that appends first checks that every index entry names a record inside
// DOGINFO.DAT: an index that does not is a damaged database (error 100 on DOGINFO.DAT), and
// nothing is written.
void SaveDogs(std::span<const race::DogEntry> dogs, files::DataDirectory& files,
              const AlsoAppended& also = {});

// Every program runs this under the data directory's lock before it reads or writes the dog
// files: a change of them that a failure, a kill or a power cut left unfinished undone or
// finished, and a dogindex.tmp left behind removed.
files::Recovery RecoverDogFiles(files::DataDirectory& files);

}  // namespace dogdb
