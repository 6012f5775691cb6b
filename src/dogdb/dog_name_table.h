// Dog names and the records saved under them, for a batch of many saves: each name kept once,
// one after another, as the key that orders it in the index, with its record; a table of open
// addressing of small slots finds a name's key (no allocation per name). At the end the keys
// are sorted where they lie and given back as the new index's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/thread_policy.h"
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
  // About `names` names are to come: room for their keys is set aside (the memory is the
  // system's until a key is put there). Only a hint: more still fit.
  void Reserve(std::size_t names);
  // The name of this hash is looked up soon: its slot is fetched into the cache meanwhile.
  void Prefetch(std::size_t hash) const;

  // Every name's index entry as a save writes it (the name's bytes after its length zero), in
  // index order, 22 bytes each, sorted on up to `threads` threads (this one among them). The
  // table is empty after.
  std::vector<std::uint8_t> SortedEntries(unsigned threads = base::ThreadBudget());

  // A name's place in index order: its characters (zeros after them) read as big numbers, then
  // its length, which orders a name before every longer name it begins, as the index does.
  struct Key {
    std::uint64_t first = 0;   // characters 1..8
    std::uint64_t second = 0;  // characters 9..16
    std::uint32_t last = 0;    // character 17, then the length
    std::int32_t record = 0;
    bool SameName(const Key& other) const {
      return first == other.first && second == other.second && last == other.last;
    }
  };

 private:
  // A slot: 0 when free, else the key's place + 1 and, above it, the top half of its hash.
  using Slot = std::uint64_t;

  Key* keys() { return reinterpret_cast<Key*>(keys_.data()); }
  const Key* keys() const { return reinterpret_cast<const Key*>(keys_.data()); }
  Slot* slots() { return reinterpret_cast<Slot*>(slots_.data()); }
  const Slot* slots() const { return reinterpret_cast<const Slot*>(slots_.data()); }
  // The slot of the name's key, or the free slot where it would go.
  std::size_t SlotOf(const Key& key, std::size_t hash) const;
  void GrowSlots();
  void GrowKeys(std::size_t at_least);

  files::LargeBuffer keys_;
  std::size_t key_capacity_ = 0;
  files::LargeBuffer slots_;
  std::size_t mask_ = 0;  // slot count - 1, a power of two less one
  std::size_t size_ = 0;
};

}  // namespace dogdb
