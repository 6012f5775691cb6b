// Dog names and the records saved under them, for a batch of many saves: each name kept as the
// 22-byte index entry it becomes, in a table of open addressing (no allocation per name), and
// given back in index order for the new index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dogdb/dog_database.h"
#include "files/large_buffer.h"

namespace dogdb {

class DogNameTable {
 public:
  DogNameTable();

  // Where a name goes in the table; any thread may work it out ahead, for the calls below.
  static std::size_t HashOf(std::string_view name);

  // The record saved under exactly this name, if any.
  std::optional<std::int32_t> Find(std::string_view name) const { return Find(name, HashOf(name)); }
  std::optional<std::int32_t> Find(std::string_view name, std::size_t hash) const;
  // Saves the name (at most 17 characters) under `record`, in place of any record before.
  void Set(std::string_view name, std::int32_t record) { Set(name, HashOf(name), record); }
  void Set(std::string_view name, std::size_t hash, std::int32_t record);
  std::size_t size() const { return size_; }
  // Room for about `names` names in all, made at once: the table is not grown meanwhile.
  void Reserve(std::size_t names);
  // The name of this hash is looked up soon: its place is fetched into the cache meanwhile.
  void Prefetch(std::size_t hash) const;

  // Every name's index entry as a save writes it (the name's bytes after its length zero), in
  // index order, 22 bytes each.
  // The names are sorted on up to `threads` threads (this one among them).
  std::vector<std::uint8_t> SortedEntries(unsigned threads = 1) const;

 private:
  // A slot: the index entry's 22 bytes, then a byte that is 1 when the slot holds a name.
  static constexpr std::size_t kSlotBytes = 24;
  static constexpr std::size_t kUsedAt = 22;

  std::uint8_t* SlotFor(std::span<const std::uint8_t, kDogIndexEntryBytes> key, std::size_t hash);
  const std::uint8_t* SlotFor(std::span<const std::uint8_t, kDogIndexEntryBytes> key,
                              std::size_t hash) const;
  void Grow() { Resize(2 * (mask_ + 1)); }
  void Resize(std::size_t slots);

  files::LargeBuffer slots_;
  std::size_t mask_ = 0;  // slot count - 1, a power of two less one
  std::size_t size_ = 0;
};

}  // namespace dogdb
