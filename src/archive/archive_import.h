// The races of a card kept in the archive as `import --archive` stores their dogs: their rows
// held in a file of their own while the card is read, and once it is known good, put into the
// archive (each in the place of an earlier race of its name) before the dogs' change is made.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "files/file_system.h"
#include "race/race.h"
#include "race/slot_array.h"

namespace archive {

// The file the rows wait in.
inline constexpr std::string_view kArchiveImportName = "races.new";

class ArchiveImport {
 public:
  // Makes races.new, new.
  explicit ArchiveImport(files::DataDirectory& directory);
  // races.new goes, whatever became of the import.
  ~ArchiveImport();
  ArchiveImport(const ArchiveImport&) = delete;
  ArchiveImport& operator=(const ArchiveImport&) = delete;

  // A race of the card, in card order; odds in hundredths by slot (0: not known).
  void Add(const std::string& name, const race::Race& race,
           const race::SlotArray<std::int32_t>& odds);
  // The races into the archive, rewritten through races.tmp; a failure leaves it as it was.
  void Commit();

 private:
  void Out();

  files::DataDirectory& directory_;
  files::RecordFile held_;
  std::int64_t held_bytes_ = 0;
  std::string piece_;
  std::unordered_set<std::string> names_;
};

}  // namespace archive
