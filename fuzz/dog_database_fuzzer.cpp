// DOGINDEX.DAT and DOGINFO.DAT from arbitrary bytes (the index entries now and then put in name
// order first, so that searches find what they look for), then a search, a load into a slot and
// a save of a few dogs. A damaged pair may end in a run-time error, never in a crash or a hang:
//   - a search finds only the name asked for, and in an index in name order it finds every
//     name there;
//   - a load fills the slot with the record the entry names, leaves the slot alone when the
//     name is not there, and ends in error 100 when the entry names no record or one no save
//     wrote (a text longer than its box);
//   - a save that fails leaves both files as they were and no dogindex.tmp or journal behind;
//     one that succeeds leaves neither either; and when the old index was in strict name order
//     with one record per name and the dogs' names sort before "dupe" (as every typed name
//     does), it leaves an index in name order in which every dog saved is found, naming a
//     record of that dog.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dogdb/dog_database.h"
#include "entry/dog_screen.h"
#include "entry/form_tables.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "fuzz_support.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"
#include "screen/image_store.h"

using namespace dogdb;

namespace {

using Bytes = std::vector<std::uint8_t>;
using IndexImage = std::array<std::uint8_t, kDogIndexEntryBytes>;

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<DogIndexEntry> IndexEntries(const Bytes& file) {
  std::vector<DogIndexEntry> entries;
  for (std::size_t at = 0; at + kDogIndexEntryBytes <= file.size(); at += kDogIndexEntryBytes) {
    entries.push_back(DecodeDogIndexEntry(
        std::span(file).subspan(at).first<kDogIndexEntryBytes>()));
  }
  return entries;
}

// In name order; `strict`: no name twice.
bool InNameOrder(const std::vector<DogIndexEntry>& entries, bool strict) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const int order = CompareDogNames(entries[i - 1].Name.view(), entries[i].Name.view());
    if (order > 0 || (strict && order == 0)) return false;
  }
  return true;
}

// The index's whole entries put in name order, bytes unchanged; a cut entry stays at the end.
void SortIndex(Bytes& file) {
  const std::size_t whole = file.size() / kDogIndexEntryBytes;
  std::vector<IndexImage> images(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(i * kDogIndexEntryBytes),
                kDogIndexEntryBytes, images[i].begin());
  }
  std::stable_sort(images.begin(), images.end(), [](const IndexImage& a, const IndexImage& b) {
    return CompareDogNames(DecodeDogIndexEntry(a).Name.view(),
                           DecodeDogIndexEntry(b).Name.view()) < 0;
  });
  for (std::size_t i = 0; i < whole; ++i) {
    std::copy(images[i].begin(), images[i].end(),
              file.begin() + static_cast<std::ptrdiff_t>(i * kDogIndexEntryBytes));
  }
}

// A name to look for or to save: one the index holds, one a user could type (a name box takes
// ' ' to 'z' and makes the small letters capitals), or any bytes at all.
std::string ChooseName(FuzzedDataProvider& input, const std::vector<DogIndexEntry>& entries) {
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      if (entries.empty()) break;
      return entries[input.ConsumeIntegralInRange<std::size_t>(0, entries.size() - 1)].Name.str();
    case 1: {
      std::string name = input.ConsumeRandomLengthString(17);
      for (char& c : name) {
        c = static_cast<char>(' ' + static_cast<std::uint8_t>(c) % ('`' - ' ' + 1));
      }
      return name;
    }
  }
  return input.ConsumeRandomLengthString(17);
}

// The record at `number`, when the file holds it and a save could have written it.
std::optional<race::DogEntry> Record(const Bytes& info, std::int32_t number) {
  if (number < 0 || static_cast<std::size_t>(number) >= info.size() / race::kDogEntryBytes) {
    return std::nullopt;
  }
  const auto image = std::span(info)
                         .subspan(static_cast<std::size_t>(number) * race::kDogEntryBytes)
                         .first<race::kDogEntryBytes>();
  if (!race::DogEntryLengthsFit(image)) return std::nullopt;
  return race::DecodeDogEntry(image);
}

// No two names share a record, as in an index the saves made (a "dupe" entry may share the
// record of the dog whose name it stands for).
bool OneRecordPerName(const std::vector<DogIndexEntry>& entries) {
  std::vector<std::int32_t> records;
  for (const DogIndexEntry& entry : entries) {
    if (entry.Name != kDupeName) records.push_back(entry.RecordNumber);
  }
  std::sort(records.begin(), records.end());
  return std::adjacent_find(records.begin(), records.end()) == records.end();
}

bool HasName(const std::vector<DogIndexEntry>& entries, std::string_view name) {
  return std::any_of(entries.begin(), entries.end(),
                     [name](const DogIndexEntry& entry) { return entry.Name.view() == name; });
}

// The dog form that a found dog's identity goes into, built once. Made after the machine, it is
// destroyed before it, while there is still a console for its boxes to blank themselves on.
struct DogForm {
  DogForm() {
    InitImageStore();
    BuildDogForm();
  }
  ~DogForm() {
    DogsTitle.reset();
    for (auto& label : DogLabels) label.reset();
    for (auto& box : DogFields) box.reset();
    FreeImageStore();
  }
  DogForm(const DogForm&) = delete;
  DogForm& operator=(const DogForm&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::ScratchDirectory directory;
  static fuzzing::HeadlessMachine machine(directory.str());
  static const DogForm form;
  const std::filesystem::path index_path = directory.path() / "DOGINDEX.DAT";
  const std::filesystem::path info_path = directory.path() / "DOGINFO.DAT";
  const std::filesystem::path temp_path = directory.path() / std::string(kDogIndexTempName);
  const std::filesystem::path journal_path = directory.path() / "changes.jnl";

  FuzzedDataProvider input(data, size);
  Bytes index = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(
      0, std::min<std::size_t>(input.remaining_bytes(), 40 * kDogIndexEntryBytes)));
  if (input.ConsumeBool()) SortIndex(index);
  const std::vector<DogIndexEntry> entries = IndexEntries(index);
  const bool ordered = InNameOrder(entries, false);
  const bool strictly_ordered = InNameOrder(entries, true);
  const bool one_record_per_name = OneRecordPerName(entries);
  const std::string wanted = ChooseName(input, entries);
  const auto slot = input.ConsumeIntegralInRange<std::int16_t>(1, race::kDogSlots);
  std::array<std::string, race::kDogSlots> saved;
  const auto count = input.ConsumeIntegralInRange<std::int16_t>(0, race::kDogSlots);
  for (int i = 0; i < count; ++i) saved[static_cast<std::size_t>(i)] = ChooseName(input, entries);
  const Bytes info = input.ConsumeRemainingBytes<std::uint8_t>();
  directory.Write("DOGINDEX.DAT", index);
  directory.Write("DOGINFO.DAT", info);
  std::filesystem::remove(temp_path);

  // The search.
  const std::optional<DogIndexEntry> found = FindDogIndexEntry(machine.files, wanted);
  if (found) FUZZ_CHECK(found->Name == wanted);
  if (ordered && HasName(entries, wanted)) FUZZ_CHECK(found.has_value());

  // The load.
  TheRace.Dogs[slot] = race::BlankDogEntry();
  const race::DogEntry before = TheRace.Dogs[slot];
  const std::optional<race::DogEntry> stored =
      found ? Record(info, found->RecordNumber) : std::nullopt;
  try {
    const bool loaded = LoadDogByName(wanted, slot);
    FUZZ_CHECK(loaded == found.has_value());
    FUZZ_CHECK(!found || stored.has_value());
    FUZZ_CHECK(TheRace.Dogs[slot] == (found ? *stored : before));
  } catch (const files::RuntimeError& error) {
    FUZZ_CHECK(found && !stored);
    FUZZ_CHECK(error.number() == files::kErrorDiskRead);
  }

  // The save.
  TheRace.DogCount = count;
  for (int i = 1; i <= count; ++i) {
    TheRace.Dogs[i] = race::BlankDogEntry();
    TheRace.Dogs[i].Name = saved[static_cast<std::size_t>(i - 1)];
  }
  TheRunFlags.DataSaved = false;
  try {
    SaveRaceDogs();
  } catch (const files::RuntimeError&) {
    FUZZ_CHECK(!std::filesystem::exists(temp_path));
    FUZZ_CHECK(!std::filesystem::exists(journal_path));
    FUZZ_CHECK(ReadFile(index_path) == index);
    FUZZ_CHECK(ReadFile(info_path) == info);
    return 0;
  }
  FUZZ_CHECK(TheRunFlags.DataSaved);
  FUZZ_CHECK(!std::filesystem::exists(temp_path));
  FUZZ_CHECK(!std::filesystem::exists(journal_path));
  // The save's sort relies on "dupe" sorting after every name it is given, as it does after
  // every typed one; a name from a damaged DOGINFO.DAT may sort after it.
  const bool typed_names =
      std::all_of(saved.begin(), saved.begin() + count,
                  [](const std::string& name) { return CompareDogNames(name, kDupeName) < 0; });
  if (!strictly_ordered || !one_record_per_name || !typed_names) return 0;
  const Bytes new_info = ReadFile(info_path);
  const std::vector<DogIndexEntry> new_entries = IndexEntries(ReadFile(index_path));
  FUZZ_CHECK(InNameOrder(new_entries, false));
  for (int i = 0; i < count; ++i) {
    const std::string& name = saved[static_cast<std::size_t>(i)];
    // Of several dogs of one name all but one are indexed as "dupe".
    if (name == kDupeName) continue;
    const std::optional<DogIndexEntry> entry = FindDogIndexEntry(machine.files, name);
    FUZZ_CHECK(entry.has_value());
    const std::optional<race::DogEntry> record = Record(new_info, entry->RecordNumber);
    FUZZ_CHECK(record.has_value());
    FUZZ_CHECK(record->Name == name);
  }
  return 0;
}
