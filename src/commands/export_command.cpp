#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive_rows.h"
#include "cards/box_value.h"
#include "cards/card_reader.h"
#include "cards/card_columns.h"
#include "cards/card_writer.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "dogdb/dog_database.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"

namespace commands {
namespace {

using files::RecordFile;
using namespace dogdb;

// Records read from DOGINFO.DAT at a time, in index order.
constexpr std::size_t kIndexBlock = 4096;

// The first text of the record that typing could not have given: its column, or empty.
template <typename Record, std::size_t N>
std::string_view Untypable(const std::array<race::Column<Record>, N>& schema,
                           const Record& record) {
  for (const race::Column<Record>& column : schema) {
    if (column.card_name.empty()) continue;
    const std::string_view text = column.get(record);
    if (text == column.Blank()) continue;
    const cards::BoxValue typed = TypeIntoBox(cards::BoxOf(column.kind, column.capacity), text);
    if (!typed.accepted() || typed.text != text) return column.card_name;
  }
  return {};
}

std::string_view UntypableText(const race::DogEntry& dog) {
  if (const std::string_view column = Untypable(race::kDogIdentitySchema, dog); !column.empty()) {
    return column;
  }
  for (const race::PPLine& line : dog.PP) {
    if (const std::string_view column = Untypable(race::kPPLineSchema, line); !column.empty()) {
      return column;
    }
  }
  return {};
}

// Every dog a recall can find, in index order, as rows of a card of dogs.
void DogsCard(const CommandOptions& options, files::DataDirectory& files, std::string& card,
              std::ostream& err) {
  RecordFile index(files, std::string(kDogIndexFileName), kDogIndexEntryBytes);
  index.Open(RecordFile::Access::kRead);
  RecordFile info(files, std::string(kDogInfoFileName), race::kDogEntryBytes);
  info.Open(RecordFile::Access::kRead);
  const std::int64_t count = index.Count();
  std::vector<std::uint8_t> entries;
  for (std::int64_t from = 0; from < count; from += kIndexBlock) {
    const std::int64_t block = std::min<std::int64_t>(kIndexBlock, count - from);
    entries.resize(static_cast<std::size_t>(block) * kDogIndexEntryBytes);
    index.Read(from, entries);
    for (std::int64_t i = 0; i < block; ++i) {
      const DogIndexEntry entry = DecodeDogIndexEntry(
          std::span<const std::uint8_t, kDogIndexEntryBytes>(
              entries.data() + static_cast<std::size_t>(i) * kDogIndexEntryBytes,
              kDogIndexEntryBytes));
      if (entry.Name.view() == kDupeName) continue;
      const race::DogEntry dog = ReadDogRecord(info, entry.RecordNumber);
      if (const std::string_view column = UntypableText(dog); !column.empty()) {
        std::string name;
        cards::PutValue(name, entry.Name.view(), options.unicode_of);
        err << kProgram << ": " << options.dir << ": dog '" << name << "' (record "
            << entry.RecordNumber << "): column " << column
            << " holds a text no box could have typed; its import would be refused or changed\n";
      }
      cards::AppendDogRows(card, "", dog, options.unicode_of);
    }
  }
}

// The archive as a card: each race as the archive keeps it, read through the card reader so that
// a damaged row is reported, not carried on to the machine it is imported on.
bool ArchiveCard(const CommandOptions& options, files::DataDirectory& files, std::string& card,
                 std::ostream& err) {
  if (files.ActualName(archive::kArchiveFileName).empty()) {
    err << kProgram << ": " << options.dir
        << " holds no races yet: every race a save stores is kept in " << archive::kArchiveFileName
        << '\n';
    return false;
  }
  const std::string path = files.PathOf(archive::kArchiveFileName);
  cards::RefusalReport report(path);
  card = archive::ArchiveHeader();
  cards::ReadCard(path, report, options.cp437_of, [&](const cards::CardRace& race) {
    if (report.empty() && race.race_columns) {
      card += archive::ArchiveRows(race.name, race.race, race.odds);
    }
  });
  if (!report.empty()) {
    report.Write(err);
    return false;
  }
  return true;
}

int Export(const CommandOptions& options, files::FileSystem& file_system,
           const CommandStreams& streams) {
  files::DataDirectory files(file_system, options.dir);
  // The card is made whole first: a database that cannot be read leaves OUT as it was.
  std::string card = cards::CardHeaderRow(/*race_columns=*/false) + "\r\n";
  if (!options.export_races) {
    DogsCard(options, files, card, streams.err);
  } else if (!ArchiveCard(options, files, card, streams.err)) {
    return 1;
  }
  // Standard output is checked where every subcommand's is.
  if (options.output == "-") {
    streams.out << card;
    return streams.out ? 0 : 1;
  }
  std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
  file << card;
  file.flush();
  if (!file) {
    streams.err << kProgram << ": " << options.output << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunExport(const CommandOptions& options, files::FileSystem& file_system,
              const CommandStreams& streams) {
  return RunSayingRuntimeErrors(Export, options, file_system, streams);
}

}  // namespace commands
