#include "shell/save_race.h"

#include <memory>

#include "archive/archive_rows.h"
#include "archive/race_archive.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "platform/platform.h"

namespace {

// The archive's races, read at the first save of the run and kept up to date by the saves
// after it, so that a save of one race never reads a long archive again.
std::unique_ptr<archive::ArchiveNames> TheArchiveNames;

}  // namespace

void SaveRace() {
  TheRunFlags.DataSaved = true;
  if (!TheArchiveNames) TheArchiveNames = std::make_unique<archive::ArchiveNames>();
  archive::SaveRace(platform::Current().files, *TheArchiveNames,
                    {archive::RaceName(TheRace.Header), TheRace});
}

void ForgetArchive() { TheArchiveNames.reset(); }
