// The batch's table of names: a name found under the record it was last saved under, and the
// whole table given back as index entries in the index's order, for a few names and for more
// than are sorted on one thread.
#include "dogdb/dog_name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace dogdb;

namespace {

// The entries a save would write for the names, in index order.
std::vector<std::uint8_t> EntriesInOrder(std::vector<std::pair<std::string, std::int32_t>> names) {
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return CompareDogNames(a.first, b.first) < 0;
  });
  std::vector<std::uint8_t> entries;
  std::array<std::uint8_t, kDogIndexEntryBytes> entry;
  for (const auto& [name, record] : names) {
    EncodeDogIndexEntry(DogIndexEntry{name, record}, entry);
    entries.insert(entries.end(), entry.begin(), entry.end());
  }
  return entries;
}

TEST(DogNameTable, FindsTheLastRecordOfANameAndSortsAsTheIndex) {
  // Names that begin others, the longest, bytes above 127, the empty name.
  const std::vector<std::string> awkward = {"A",  "AB", "ABC", "AB\x01", "B", "SEVENTEEN LETTERS",
                                            "SEVENTEEN LETTER", "\xE9T\xE9", "", "Z Z"};
  std::mt19937 random(16);
  for (const std::size_t count : {awkward.size(), std::size_t{100000}}) {
    SCOPED_TRACE(count);
    std::vector<std::pair<std::string, std::int32_t>> names;
    for (std::size_t i = 0; i < count; ++i) {
      names.emplace_back(i < awkward.size() ? awkward[i] : "DOG " + std::to_string(random()),
                         static_cast<std::int32_t>(i * 3));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                names.end());
    std::shuffle(names.begin(), names.end(), random);
    DogNameTable table;
    for (const auto& [name, record] : names) table.Set(name, record + 1);
    for (const auto& [name, record] : names) table.Set(name, record);  // saved again
    EXPECT_EQ(table.size(), names.size());
    for (const auto& [name, record] : names) ASSERT_EQ(table.Find(name), record) << name;
    EXPECT_EQ(table.Find("NOT THERE"), std::nullopt);
    EXPECT_TRUE(table.SortedEntries() == EntriesInOrder(names));
  }
}

}  // namespace
