#include "dogdb/dog_name_table.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <future>
#include <utility>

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

std::int32_t RecordOf(const std::uint8_t* slot) {
  return static_cast<std::int32_t>(
      std::uint32_t{slot[kRecordAt]} | std::uint32_t{slot[kRecordAt + 1]} << 8 |
      std::uint32_t{slot[kRecordAt + 2]} << 16 | std::uint32_t{slot[kRecordAt + 3]} << 24);
}

void PutRecord(std::uint8_t* slot, std::int32_t record) {
  const auto value = static_cast<std::uint32_t>(record);
  for (std::size_t i = 0; i < 4; ++i)
    slot[kRecordAt + i] = static_cast<std::uint8_t>(value >> (8 * i));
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

// Names are unique, so any sort gives the one order. A large table is sorted in four parts at
// once, then merged two by two.
void SortInParallel(std::vector<OrderKey>& keys) {
  constexpr std::size_t kSortAlone = 65536;
  if (keys.size() < kSortAlone) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  const auto at = [&](std::size_t quarter) {
    return keys.begin() + static_cast<std::ptrdiff_t>(keys.size() * quarter / 4);
  };
  {
    std::array<std::future<void>, 3> sorts;
    for (std::size_t quarter = 1; quarter < 4; ++quarter) {
      sorts[quarter - 1] = std::async(std::launch::async, [&, quarter] {
        std::sort(at(quarter), at(quarter + 1));
      });
    }
    std::sort(at(0), at(1));
    for (std::future<void>& sort : sorts) sort.get();
  }
  std::future<void> upper =
      std::async(std::launch::async, [&] { std::inplace_merge(at(2), at(3), at(4)); });
  std::inplace_merge(at(0), at(1), at(2));
  upper.get();
  std::inplace_merge(at(0), at(2), at(4));
}

}  // namespace

DogNameTable::DogNameTable() : slots_(kFirstSlots * kSlotBytes), mask_(kFirstSlots - 1) {}

const std::uint8_t* DogNameTable::SlotFor(
    std::span<const std::uint8_t, kDogIndexEntryBytes> key) const {
  for (std::size_t at = Hash(key.data()) & mask_;; at = (at + 1) & mask_) {
    const std::uint8_t* slot = slots_.data() + at * kSlotBytes;
    if (slot[kUsedAt] == 0 || std::memcmp(slot, key.data(), kNameBytes) == 0) return slot;
  }
}

std::uint8_t* DogNameTable::SlotFor(std::span<const std::uint8_t, kDogIndexEntryBytes> key) {
  return const_cast<std::uint8_t*>(std::as_const(*this).SlotFor(key));
}

void DogNameTable::Prefetch(std::string_view name) const {
  __builtin_prefetch(slots_.data() + (Hash(KeyOf(name).data()) & mask_) * kSlotBytes);
}

std::optional<std::int32_t> DogNameTable::Find(std::string_view name) const {
  const std::uint8_t* slot = SlotFor(KeyOf(name));
  if (slot[kUsedAt] == 0) return std::nullopt;
  return RecordOf(slot);
}

void DogNameTable::Set(std::string_view name, std::int32_t record) {
  const Entry key = KeyOf(name);
  std::uint8_t* slot = SlotFor(key);
  if (slot[kUsedAt] == 0) {
    if ((size_ + 1) * 2 > mask_ + 1) {
      Grow();
      slot = SlotFor(key);
    }
    std::memcpy(slot, key.data(), kNameBytes);
    slot[kUsedAt] = 1;
    ++size_;
  }
  PutRecord(slot, record);
}

void DogNameTable::Grow() {
  std::vector<std::uint8_t> old(2 * slots_.size());
  old.swap(slots_);
  mask_ = 2 * mask_ + 1;
  for (std::size_t at = 0; at < old.size(); at += kSlotBytes) {
    const std::uint8_t* from = old.data() + at;
    if (from[kUsedAt] == 0) continue;
    std::memcpy(
        SlotFor(std::span<const std::uint8_t, kDogIndexEntryBytes>(from, kDogIndexEntryBytes)),
        from, kSlotBytes);
  }
}

std::vector<std::uint8_t> DogNameTable::SortedEntries() const {
  std::vector<OrderKey> keys;
  keys.reserve(size_);
  for (std::size_t at = 0; at < slots_.size(); at += kSlotBytes) {
    const std::uint8_t* slot = slots_.data() + at;
    if (slot[kUsedAt] == 0) continue;
    keys.push_back({BigEndian(slot + 1), BigEndian(slot + 9),
                    std::uint32_t{slot[17]} << 8 | slot[0], RecordOf(slot)});
  }
  SortInParallel(keys);
  std::vector<std::uint8_t> entries(keys.size() * kDogIndexEntryBytes);
  std::uint8_t* out = entries.data();
  for (const OrderKey& key : keys) {
    out[0] = static_cast<std::uint8_t>(key.last);
    PutBigEndian(key.first, out + 1);
    PutBigEndian(key.second, out + 9);
    out[17] = static_cast<std::uint8_t>(key.last >> 8);
    PutRecord(out, key.record);
    out += kDogIndexEntryBytes;
  }
  return entries;
}
