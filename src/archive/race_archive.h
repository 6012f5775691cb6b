// Keeping a race in the archive as it is saved: its rows appended to RACES.CSV, or put in the
// place of the rows it had when it was saved before, always before its dogs go into the dog
// database. Only a program holding the data directory's lock writes the archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "archive/csv_file_change.h"
#include "files/change_journal.h"
#include "files/file_system.h"
#include "race/race.h"

namespace archive {

// The races the archive holds, by name, as a save must know them, and whether its last record
// ends in a line end. Read from the file once and then kept: while this program holds the data
// directory's lock no other one writes the archive, and its own saves say what they wrote. Read
// again where the file's size is not the one last known (a save that failed part way, or an
// archive mended by hand meanwhile).
class ArchiveNames {
 public:
  // `archive` open, records of one byte.
  void Refresh(files::RecordFile& archive);
  // The archive is not there: it holds no race.
  void None();
  bool Has(std::string_view name) const { return names_.contains(std::string(name)); }
  bool ends_in_line_end() const { return ends_in_line_end_; }
  std::int64_t size() const { return size_; }
  std::size_t races() const { return names_.size(); }

  // What a save wrote: `name` is among the archive's races, which now ends in a line end at
  // `size` bytes.
  void Wrote(std::string_view name, std::int64_t size);
  // Nothing known: the next Refresh reads the file.
  void Forget();

 private:

  std::unordered_set<std::string> names_;
  std::int64_t size_ = -1;  // -1: not read
  bool ends_in_line_end_ = true;
};

// A race to keep: its name in the archive, the race, and today's odds of each slot's dog in
// hundredths (0: not known).
struct RaceToKeep {
  std::string name;
  const race::Race& race;
  race::SlotArray<std::int32_t> odds{};
};

// Saves the race: its rows into the archive, then its dogs into the dog database. A race of a
// name the archive holds already takes the place of its earlier rows at the archive's end (the
// archive rewritten whole), before the dogs' own change; any other race is appended to the
// archive as a part of the dogs' change, after its journal and before their records. Either way
// a failure of the archive's write fails the save with nothing of the database changed, and a
// failure of the dogs after it leaves the race in the archive. Throws the run-time error of what
// failed, as dogdb::SaveDogs does.
void SaveRace(files::DataDirectory& directory, ArchiveNames& names, const RaceToKeep& race);

// The archive rewritten through races.tmp, which then takes its name: every record kept but the
// rows of the races `dropped` names, then what `append` puts (rows, each with its line end).
// Where there is no archive, one is made with its header. `names` then holds the races kept,
// and the caller adds those it appended (Wrote). Returns the archive's size.
std::int64_t RewriteArchive(files::DataDirectory& directory, ArchiveNames& names,
                            const std::function<bool(std::string_view race)>& dropped,
                            const std::function<void(const PutBytes& put)>& append);

// The recovery every program runs before it touches the data files: that of the dog files,
// which also clears the archive's and the results file's temporary files left behind.
files::Recovery RecoverDataFiles(files::DataDirectory& directory);

}  // namespace archive
