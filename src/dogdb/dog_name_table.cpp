#include "dogdb/dog_name_table.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <future>
#include <utility>

#include "files/little_endian.h"

namespace dogdb {

namespace {

using Entry = std::array<std::uint8_t, kDogIndexEntryBytes>;
constexpr std::size_t kNameBytes = 18;  // the length byte and 17 characters
constexpr std::size_t kRecordAt = 18;
constexpr std::size_t kFirstSlots = 1024;

std::uint64_t Load64(const std::uint8_t* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

std::size_t Hash(const std::uint8_t* name) {
  const std::uint64_t tail = std::uint64_t{name[16]} | std::uint64_t{name[17]} << 8;
  return static_cast<std::size_t>(Mix(Load64(name) ^ Mix(Load64(name + 8) ^ Mix(tail))));
}

// The name's entry with the record left 0: the length, the characters, zeros after them.
Entry KeyOf(std::string_view name) {
  assert(name.size() <= Text<17>::kCapacity);
  Entry key{};
  key[0] = static_cast<std::uint8_t>(name.size());
  std::memcpy(key.data() + 1, name.data(), name.size());
  return key;
}

// The record number as an index entry holds it.
std::int32_t RecordOf(const std::uint8_t* slot) {
  return files::GetLE<std::int32_t>(std::span<const std::uint8_t, 4>(slot + kRecordAt, 4));
}

void PutRecord(std::uint8_t* slot, std::int32_t record) {
  files::PutLE<std::int32_t>(std::span<std::uint8_t, 4>(slot + kRecordAt, 4), record);
}

// A name's place in index order: its characters (zeros after them) read as big numbers, then
// its length, which orders a name before every longer name it begins, as the index does.
struct OrderKey {
  std::uint64_t first = 0;   // characters 1..8
  std::uint64_t second = 0;  // characters 9..16
  std::uint32_t last = 0;    // character 17, then the length
  std::int32_t record = 0;

  friend bool operator<(const OrderKey& a, const OrderKey& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    return a.last < b.last;
  }
};

std::uint64_t BigEndian(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value = value << 8 | bytes[i];
  return value;
}

void PutBigEndian(std::uint64_t value, std::uint8_t* bytes) {
  for (std::size_t i = 8; i-- > 0; value >>= 8) bytes[i] = static_cast<std::uint8_t>(value);
}

void PutEntry(const OrderKey& key, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(key.last);
  PutBigEndian(key.first, out + 1);
  PutBigEndian(key.second, out + 9);
  out[17] = static_cast<std::uint8_t>(key.last >> 8);
  PutRecord(out, key.record);
}

// Runs part(0) .. part(parts - 1) at once, each on a thread of its own but the first.
template <typename Part>
void InParallel(std::size_t parts, const Part& part) {
  std::vector<std::future<void>> others;
  for (std::size_t i = 1; i < parts; ++i) {
    others.push_back(std::async(std::launch::async, [&part, i] { part(i); }));
  }
  part(0);
  for (std::future<void>& other : others) other.get();
}

}  // namespace

DogNameTable::DogNameTable() : slots_(kFirstSlots * kSlotBytes), mask_(kFirstSlots - 1) {}

std::size_t DogNameTable::HashOf(std::string_view name) { return Hash(KeyOf(name).data()); }

const std::uint8_t* DogNameTable::SlotFor(std::span<const std::uint8_t, kDogIndexEntryBytes> key,
                                          std::size_t hash) const {
  for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
    const std::uint8_t* slot = slots_.data() + at * kSlotBytes;
    if (slot[kUsedAt] == 0 || std::memcmp(slot, key.data(), kNameBytes) == 0) return slot;
  }
}

std::uint8_t* DogNameTable::SlotFor(std::span<const std::uint8_t, kDogIndexEntryBytes> key,
                                    std::size_t hash) {
  return const_cast<std::uint8_t*>(std::as_const(*this).SlotFor(key, hash));
}

void DogNameTable::Prefetch(std::size_t hash) const {
  __builtin_prefetch(slots_.data() + (hash & mask_) * kSlotBytes);
}

std::optional<std::int32_t> DogNameTable::Find(std::string_view name, std::size_t hash) const {
  const std::uint8_t* slot = SlotFor(KeyOf(name), hash);
  if (slot[kUsedAt] == 0) return std::nullopt;
  return RecordOf(slot);
}

void DogNameTable::Set(std::string_view name, std::size_t hash, std::int32_t record) {
  const Entry key = KeyOf(name);
  std::uint8_t* slot = SlotFor(key, hash);
  if (slot[kUsedAt] == 0) {
    if ((size_ + 1) * 2 > mask_ + 1) {
      Grow();
      slot = SlotFor(key, hash);
    }
    std::memcpy(slot, key.data(), kNameBytes);
    slot[kUsedAt] = 1;
    ++size_;
  }
  PutRecord(slot, record);
}

void DogNameTable::Reserve(std::size_t names) {
  std::size_t slots = mask_ + 1;
  while (slots < 2 * names) slots *= 2;
  if (slots > mask_ + 1) Resize(slots);
}

void DogNameTable::Resize(std::size_t slots) {
  files::LargeBuffer old(slots * kSlotBytes);
  std::swap(old, slots_);
  mask_ = slots - 1;
  for (std::size_t at = 0; at < old.size(); at += kSlotBytes) {
    const std::uint8_t* from = old.data() + at;
    if (from[kUsedAt] == 0) continue;
    const std::span<const std::uint8_t, kDogIndexEntryBytes> key(from, kDogIndexEntryBytes);
    std::memcpy(SlotFor(key, Hash(from)), from, kSlotBytes);
  }
}

// Names are unique, so any sort gives the one order. A large table is sorted by a sample sort
// on several threads: each takes the names of one part of the table, splitters are picked from
// a sample of them, and each thread then sorts the names between two splitters and writes
// their entries where they go.
std::vector<std::uint8_t> DogNameTable::SortedEntries(unsigned threads) const {
  constexpr std::size_t kSortAlone = 65536;
  constexpr std::size_t kMostParts = 16;
  constexpr std::size_t kSamplesAPart = 64;
  const std::size_t parts = size_ < kSortAlone ? 1 : std::clamp<std::size_t>(threads, 1, kMostParts);
  const std::size_t slots = slots_.size() / kSlotBytes;
  std::vector<std::vector<OrderKey>> taken(parts);
  InParallel(parts, [&](std::size_t part) {
    std::vector<OrderKey>& keys = taken[part];
    keys.reserve(size_ / parts + size_ / (4 * parts) + 16);
    for (std::size_t at = slots * part / parts; at < slots * (part + 1) / parts; ++at) {
      const std::uint8_t* slot = slots_.data() + at * kSlotBytes;
      if (slot[kUsedAt] == 0) continue;
      keys.push_back({BigEndian(slot + 1), BigEndian(slot + 9),
                      std::uint32_t{slot[17]} << 8 | slot[0], RecordOf(slot)});
    }
  });
  std::vector<OrderKey> sample;
  for (const std::vector<OrderKey>& keys : taken) {
    for (std::size_t i = 0; i < kSamplesAPart && !keys.empty(); ++i) {
      sample.push_back(keys[keys.size() * i / kSamplesAPart]);
    }
  }
  std::sort(sample.begin(), sample.end());
  // Bucket b holds the names from splitters[b - 1] up to, not with, splitters[b].
  std::vector<OrderKey> splitters;
  for (std::size_t b = 1; b < parts; ++b) splitters.push_back(sample[sample.size() * b / parts]);
  std::vector<std::vector<OrderKey>> buckets(parts);
  InParallel(parts, [&](std::size_t b) {
    std::vector<OrderKey>& bucket = buckets[b];
    for (const std::vector<OrderKey>& keys : taken) {
      for (const OrderKey& key : keys) {
        if ((b == 0 || !(key < splitters[b - 1])) && (b + 1 == parts || key < splitters[b])) {
          bucket.push_back(key);
        }
      }
    }
    std::sort(bucket.begin(), bucket.end());
  });
  std::vector<std::size_t> first(parts + 1, 0);
  for (std::size_t b = 0; b < parts; ++b) first[b + 1] = first[b] + buckets[b].size();
  assert(first[parts] == size_);
  std::vector<std::uint8_t> entries(size_ * kDogIndexEntryBytes);
  InParallel(parts, [&](std::size_t b) {
    std::uint8_t* out = entries.data() + first[b] * kDogIndexEntryBytes;
    for (const OrderKey& key : buckets[b]) {
      PutEntry(key, out);
      out += kDogIndexEntryBytes;
    }
  });
  return entries;
}

}  // namespace dogdb
