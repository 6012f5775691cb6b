// The batch's first save stage: each race's save worked out in card order, as the saves one
// by one would work it out against the index as each finds it. A dog keeps the record its name
// had (in the batch, else in the old index) or gets the next one at the end of DOGINFO.DAT;
// the names saved by the batch, and the "dupe" entries its races made, are the new index's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dogdb/dog_name_table.h"
#include "dogdb/prepared_races.h"

namespace dogdb {

class BatchNumbering {
 public:
  // `stored`: DOGINFO.DAT's whole records; `old_dupes`: the "dupe" entries the old index ends
  // with; `part_entry_after`: it ends in bytes short of an entry, which a merge drops.
  // `info_name` names DOGINFO.DAT in its error.
  BatchNumbering(std::int64_t stored, std::size_t old_dupes, bool part_entry_after,
                 std::string info_name);

  // Room for about this many names, made before the first race (only a hint).
  void Expect(std::size_t names) { saved_.Reserve(names); }
  // Every race of the block, each dog's record set. An entry naming no record is run-time
  // error 100, as in a save.
  void Number(PreparedRaces& block);

  bool index_changes() const { return rewritten_; }
  // The new index's entries in index order (the names ascending, then the "dupe" entries the
  // batch made), 22 bytes each; the names sorted on `threads` threads. Once only.
  std::vector<std::uint8_t> IndexEntries(unsigned threads);

  std::int64_t end() const { return end_; }
  std::int64_t known() const { return known_; }
  std::int64_t fresh() const { return fresh_; }

 private:
  void NumberRace(PreparedRaces& block, std::size_t first, std::size_t count);

  // A "dupe" entry of the index: one of the old ones as it stands, or one a save made.
  struct DupeEntry {
    bool made = false;
    std::int32_t record = 0;
  };

  const bool part_entry_after_;
  const std::string info_name_;
  bool rewritten_ = false;
  std::int64_t end_;  // DOGINFO.DAT's records with those appended so far
  std::int64_t known_ = 0;
  std::int64_t fresh_ = 0;
  DogNameTable saved_;
  std::vector<DupeEntry> dupes_;
};

}  // namespace dogdb
