/*
 * Keeps one record number per dog name in two buffers: keys packed in the order the names first
 * came, and a table of slots pointing at them. Set and Find make a key of the name, probe the
 * slots from its hash, and write or read the record stored in the key. The hash passed in must be
 * HashOf of the same name, since GrowSlots works it out again from the key. SortedEntries ends the
 * batch by sorting the keys where they lie, which makes the slots useless, and leaves an empty
 * table.
 */
#include "dogdb/dog_name_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <future>
#include <utility>

#include "files/little_endian.h"

namespace dogdb {

namespace {

using Key = DogNameTable::Key;

constexpr std::size_t kFirstSlots = 1024;
constexpr std::size_t kFirstKeys = 1024;
constexpr std::size_t kRecordAt = 18;
static_assert(sizeof(Key) == 24);

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The record is left out, so saving a name under another record does not change where it is found.
std::size_t HashOfKey(const Key& key) {
  return static_cast<std::size_t>(Mix(key.first ^ Mix(key.second ^ Mix(key.last))));
}

// The name's key with the record left 0: its characters as big-endian numbers, zeros after them.
Key KeyOf(std::string_view name) {
  assert(name.size() <= Text<17>::kCapacity);
  std::uint8_t bytes[17] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 17));
  Key key;
  for (std::size_t i = 0; i < 8; ++i) key.first = key.first << 8 | bytes[i];
  for (std::size_t i = 8; i < 16; ++i) key.second = key.second << 8 | bytes[i];
  // The length tells apart names that differ only in zero bytes at the end. "REX" gives 3 here; a
  // 17-character name ending in "A" gives 0x4111.
  key.last = std::uint32_t{bytes[16]} << 8 | static_cast<std::uint32_t>(name.size());
  return key;
}

bool Before(const Key& a, const Key& b) {
  if (a.first != b.first) return a.first < b.first;
  if (a.second != b.second) return a.second < b.second;
  return a.last < b.last;
}

void PutBigEndian(std::uint64_t value, std::uint8_t* bytes) {
  for (std::size_t i = 8; i-- > 0; value >>= 8) bytes[i] = static_cast<std::uint8_t>(value);
}

// The index entry: the length, the characters, zeros after them, the record.
void PutEntry(const Key& key, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(key.last);
  PutBigEndian(key.first, out + 1);
  PutBigEndian(key.second, out + 9);
  out[17] = static_cast<std::uint8_t>(key.last >> 8);
  files::PutLE<std::int32_t>(std::span<std::uint8_t, 4>(out + kRecordAt, 4), key.record);
}

// Runs part(0) .. part(parts - 1) at once, each on a thread of its own but the first.
template <typename Part>
void InParallel(std::size_t parts, const Part& part) {
  std::vector<std::future<void>> others;
  for (std::size_t i = 1; i < parts; ++i) {
    others.push_back(std::async(std::launch::async, [&part, i] { part(i); }));
  }
  part(0);
  // get() waits, and throws again what the part threw. The remaining futures, being from
  // std::async, still wait for their threads when destroyed, so no thread outlives `part`.
  for (std::future<void>& other : others) other.get();
}

}  // namespace

DogNameTable::DogNameTable()
    : keys_(kFirstKeys * sizeof(Key)),
      key_capacity_(kFirstKeys),
      slots_(kFirstSlots * sizeof(Slot)),
      mask_(kFirstSlots - 1) {}

std::size_t DogNameTable::HashOf(std::string_view name) { return HashOfKey(KeyOf(name)); }

// Linear probing, which ends only because Set keeps some slots free. The hash's top half, held in
// the slot, is compared first, so that most other names are passed over without reading their
// keys.
std::size_t DogNameTable::SlotOf(const Key& key, std::size_t hash) const {
  const Slot tag = static_cast<Slot>(hash >> 32) << 32;
  const Slot* const table = slots();
  for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot slot = table[at];
    if (slot == 0) return at;
    if ((slot & ~Slot{0xFFFFFFFF}) == tag && keys()[(slot & 0xFFFFFFFF) - 1].SameName(key)) {
      return at;
    }
  }
}

void DogNameTable::Prefetch(std::size_t hash) const {
  __builtin_prefetch(slots() + (hash & mask_));
}

std::optional<std::int32_t> DogNameTable::Find(std::string_view name, std::size_t hash) const {
  const Slot slot = slots()[SlotOf(KeyOf(name), hash)];
  if (slot == 0) return std::nullopt;
  return keys()[(slot & 0xFFFFFFFF) - 1].record;
}

void DogNameTable::Set(std::string_view name, std::size_t hash, std::int32_t record) {
  Key key = KeyOf(name);
  std::size_t at = SlotOf(key, hash);
  Slot slot = slots()[at];
  if (slot == 0) {
    // At most three slots in four taken, so that a name not there is soon known to be absent.
    if (4 * (size_ + 1) > 3 * (mask_ + 1)) {
      // Doubling changes the mask, so the place found before is out of date and is looked up
      // again. With 1024 slots, the 769th name is the first to cause this.
      GrowSlots();
      at = SlotOf(key, hash);
    }
    if (size_ == key_capacity_) GrowKeys(2 * key_capacity_);
    keys()[size_] = key;
    // The place is stored plus 1, so that the slot of key 0 is not taken for a free one.
    slot = static_cast<Slot>(hash >> 32) << 32 | static_cast<Slot>(size_ + 1);
    slots()[at] = slot;
    ++size_;
  }
  keys()[(slot & 0xFFFFFFFF) - 1].record = record;
}

void DogNameTable::Reserve(std::size_t names) {
  if (names > key_capacity_) GrowKeys(names);
}

// Keys keep their places in the new buffer, so the slots stay valid. `at_least` must not be below
// size_, or the copy would overrun.
void DogNameTable::GrowKeys(std::size_t at_least) {
  files::LargeBuffer keys(at_least * sizeof(Key));
  if (size_ > 0) std::memcpy(keys.data(), keys_.data(), size_ * sizeof(Key));
  keys_ = std::move(keys);
  key_capacity_ = at_least;
}

void DogNameTable::GrowSlots() {
  const std::size_t count = 2 * (mask_ + 1);
  // Nothing here writes zeros, so the table relies on a new buffer reading as zeros, that is, as
  // free slots.
  slots_ = files::LargeBuffer(count * sizeof(Slot));
  mask_ = count - 1;
  Slot* const table = slots();
  for (std::size_t i = 0; i < size_; ++i) {
    const std::size_t hash = HashOfKey(keys()[i]);
    std::size_t at = hash & mask_;
    while (table[at] != 0) at = (at + 1) & mask_;
    // The first free slot will do without comparing names, as each key's name is there only once.
    table[at] = static_cast<Slot>(hash >> 32) << 32 | static_cast<Slot>(i + 1);
  }
}

// Names are unique, so any sort gives the one order. The slots go first; a large table's keys
// are sorted in parts on several threads, and the parts merged into the entries.
std::vector<std::uint8_t> DogNameTable::SortedEntries(unsigned threads) {
  constexpr std::size_t kSortAlone = 65536;
  constexpr std::size_t kMostParts = 16;
  // Sorting moves the keys, so the places held in the slots would be wrong from here on.
  slots_ = files::LargeBuffer();
  const std::size_t parts =
      size_ < kSortAlone ? 1 : std::clamp<std::size_t>(threads, 1, kMostParts);
  Key* const all = keys();
  std::vector<std::pair<Key*, Key*>> runs(parts);
  for (std::size_t part = 0; part < parts; ++part) {
    // The parts meet without gaps whatever the remainder: 100000 keys in 3 parts split at 33333
    // and 66666.
    runs[part] = {all + size_ * part / parts, all + size_ * (part + 1) / parts};
  }
  InParallel(parts, [&](std::size_t part) { std::sort(runs[part].first, runs[part].second, Before); });
  std::vector<std::uint8_t> entries(size_ * kDogIndexEntryBytes);
  std::uint8_t* out = entries.data();
  // Each turn takes the least of the runs' first keys, until every run is used up.
  for (;;) {
    std::pair<Key*, Key*>* least = nullptr;
    for (std::pair<Key*, Key*>& run : runs) {
      if (run.first != run.second && (least == nullptr || Before(*run.first, *least->first))) {
        least = &run;
      }
    }
    if (least == nullptr) break;
    PutEntry(*least->first++, out);
    out += kDogIndexEntryBytes;
  }
  keys_ = files::LargeBuffer(kFirstKeys * sizeof(Key));
  key_capacity_ = kFirstKeys;
  slots_ = files::LargeBuffer(kFirstSlots * sizeof(Slot));
  mask_ = kFirstSlots - 1;
  size_ = 0;
  return entries;
}

}  // namespace dogdb
