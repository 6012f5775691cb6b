/*
 * Writes the dogs of a database directory as one CSV card: a row naming the columns, then a row
 * for each filled line of each dog. It walks the index in blocks, fetches each dog's record by the
 * number in its index entry, and turns the stored bytes into UTF-8. The column schemas drive the
 * header, the values and the check for text that typing could not have given.
 */
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cards/box_value.h"
#include "cards/card_columns.h"
#include "cards/commands.h"
#include "dogdb/dog_database.h"
#include "platform/runtime_error.h"
#include "race/dog_entry_image.h"

namespace cards {
namespace {

using platform::RecordFile;

// Records read from DOGINFO.DAT at a time, in index order.
constexpr std::size_t kIndexBlock = 4096;

// Appends one value as UTF-8, byte by byte through `unicode_of`, then adds CSV quoting where it is
// needed. The text is converted whole before the quoting test, so that test and the quoting work
// on the characters that are really written.
void PutValue(std::string& row, std::string_view cp437, UnicodeOf unicode_of) {
  std::string utf8;
  for (char c : cp437) {
    const char32_t u = unicode_of(static_cast<std::uint8_t>(c));
    if (u < 0x80) {
      utf8.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      // Two bytes carry 11 bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
      utf8.push_back(static_cast<char>(0xC0 | (u >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xE0 | (u >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  // Only a comma, a quote or a line end forces quotes. Inside them a quote is doubled, so a"b is
  // written as "a""b".
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    row += utf8;
    return;
  }
  row += '"';
  for (char c : utf8) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

// A text as a card writes it: empty for the blank value, which typing nothing gives.
template <typename Record, std::size_t N>
void PutTexts(std::string& row, const std::array<Column<Record>, N>& schema, const Record& record,
              UnicodeOf unicode_of) {
  // Each value brings its own comma in front, a blank one too, so the columns after it stay in
  // place. The caller has to cut off the first comma of a row.
  for (const Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    row += ',';
    const std::string_view text = column.get(record);
    if (text != column.Blank()) PutValue(row, text, unicode_of);
  }
}

template <typename Record, std::size_t N>
void PutNames(std::string& row, const std::array<Column<Record>, N>& schema) {
  for (const Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    row += ',';
    row += column.card_name;
  }
}

// Looks at every column of the schema, also those without a card name that the card leaves out. A
// line with data only in such a column therefore counts as filled and gets a row.
bool WhollyBlank(const PPLine& line) {
  for (const Column<PPLine>& column : kPPLineSchema) {
    if (column.get(line) != column.Blank()) return false;
  }
  return true;
}

// The first text of the record that typing could not have given: its column, or empty.
template <typename Record, std::size_t N>
std::string_view Untypable(const std::array<Column<Record>, N>& schema, const Record& record) {
  for (const Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    const std::string_view text = column.get(record);
    if (text == column.Blank()) continue;
    // The text is put through the same box rules as typing. A box may also accept a text and
    // change it, so the outcome must equal what is stored.
    const BoxValue typed = TypeIntoBox(BoxOf(column.kind, column.capacity), text);
    if (!typed.accepted() || typed.text != text) return column.card_name;
  }
  return {};
}

// Stops at the first bad column, identity first and then the lines in order, so a dog gets one
// warning at most.
std::string_view UntypableText(const DogEntry& dog) {
  if (const std::string_view column = Untypable(kDogIdentitySchema, dog); !column.empty()) {
    return column;
  }
  for (const PPLine& line : dog.PP) {
    if (const std::string_view column = Untypable(kPPLineSchema, line); !column.empty()) {
      return column;
    }
  }
  return {};
}

}  // namespace

// Returns 0 once the card is written, and 1 when the database cannot be read or the output cannot
// be written.
int RunExport(const CommandOptions& options, platform::FileSystem& file_system,
              const CommandStreams& streams) {
  platform::DataDirectory files(file_system, options.dir);
  // The card is made whole first: a database that cannot be read leaves OUT as it was.
  std::ostringstream card;
  std::ostream* out = &card;
  try {
    RecordFile index(files, std::string(kDogIndexFileName), kDogIndexEntryBytes);
    index.Open(RecordFile::Access::kRead);
    RecordFile info(files, std::string(kDogInfoFileName), kDogEntryBytes);
    info.Open(RecordFile::Access::kRead);
    std::string row;
    // The pieces of the header each begin with a comma, as those of the rows do; the first comma
    // is cut off when the row is written.
    PutNames(row, kDogIdentitySchema);
    row += ',';
    row += kLineColumn;
    PutNames(row, kPPLineSchema);
    *out << std::string_view(row).substr(1) << "\r\n";
    const std::int64_t count = index.Count();
    std::vector<std::uint8_t> entries;
    std::array<std::uint8_t, kDogEntryBytes> image;
    // The last block may be short: 10000 entries are read as 4096, 4096 and 1808, and the buffer
    // is resized to fit each.
    for (std::int64_t from = 0; from < count; from += kIndexBlock) {
      const std::int64_t block = std::min<std::int64_t>(kIndexBlock, count - from);
      entries.resize(static_cast<std::size_t>(block) * kDogIndexEntryBytes);
      index.Read(from, entries);
      for (std::int64_t i = 0; i < block; ++i) {
        const DogIndexEntry entry = DecodeDogIndexEntry(
            std::span<const std::uint8_t, kDogIndexEntryBytes>(
                entries.data() + static_cast<std::size_t>(i) * kDogIndexEntryBytes,
                kDogIndexEntryBytes));
        // These entries are passed over before their record number is used, so the records they
        // point to are not read.
        if (entry.Name.view() == kDupeName) continue;
        info.Read(entry.RecordNumber, image);
        const DogEntry dog = DecodeDogEntry(image);
        // Only a warning: the dog is still written and the exit status does not change.
        if (const std::string_view column = UntypableText(dog); !column.empty()) {
          std::string name;
          PutValue(name, entry.Name.view(), options.unicode_of);
          streams.err << options.dir << ": dog '" << name << "' (record " << entry.RecordNumber
                      << "): column " << column
                      << " holds a text no box could have typed; its import would be refused or "
                         "changed\n";
        }
        // The identity values are made once for the dog and repeated at the front of each of its
        // rows.
        std::string dog_part;
        PutTexts(dog_part, kDogIdentitySchema, dog, options.unicode_of);
        bool any = false;
        for (int line = 1; line <= kPPRows; ++line) {
          const PPLine& pp = dog.PP[static_cast<std::size_t>(line - 1)];
          if (WhollyBlank(pp)) continue;
          any = true;
          // Copies from position 1, which drops the comma that PutTexts put in front.
          row.assign(dog_part, 1);
          row += ',';
          row += std::to_string(line);
          PutTexts(row, kPPLineSchema, pp, options.unicode_of);
          *out << row << "\r\n";
        }
        // A dog whose lines are all blank still gets one row, with no line number; otherwise it
        // would be missing from the card.
        if (!any) {
          row.assign(dog_part, 1);
          row += ',';
          row.append(kPPLineSchema.size(), ',');
          *out << row << "\r\n";
        }
      }
    }
  } catch (const platform::RuntimeError& error) {
    streams.err << error.what() << '\n';
    return 1;
  }
  std::ofstream file;
  std::ostream* to = &streams.out;
  if (options.output != "-") {
    file.open(options.output, std::ios::binary | std::ios::trunc);
    to = &file;
  }
  *to << card.view();
  // Flushing first brings out errors of bytes still held in the buffer. A file that failed to open
  // also leaves its stream in a failed state, so the one test below covers opening, writing and
  // flushing.
  to->flush();
  if (!*to) {
    streams.err << (options.output == "-" ? "standard output" : options.output)
                << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace cards
