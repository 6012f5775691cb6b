// A whole run of recordbook on the headless platform, over a data directory laid out as mkdata
// lays it out, with arbitrary bytes spliced into one of its files and an arbitrary key script
// (see program_run.h). Every run ends by the program's own end or by its run-time error report,
// with the terminal given back, or else by running out of keys. It changes nothing but
// TKREC.DAT, and that only within one record: the one it read, so the file never grows.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data_layout/data_layout.h"
#include "fuzz_support.h"
#include "files/data_directory_lock.h"
#include "program_run.h"
#include "recordbook/run_recordbook.h"
#include "tracks/track_records.h"

namespace {

constexpr char kTrackRecords[] = "TKREC.DAT";

// Whether `after` differs from `before` only inside one record, with the same size.
bool ChangedOneRecordAtMost(const fuzzing::Bytes& before, const fuzzing::Bytes& after) {
  if (after.size() != before.size()) return false;
  std::size_t first = 0;
  while (first < before.size() && before[first] == after[first]) ++first;
  if (first == before.size()) return true;
  std::size_t last = before.size() - 1;
  while (before[last] == after[last]) --last;
  return first / tracks::kTrackRecordSetBytes == last / tracks::kTrackRecordSetBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchDirectory scratch;
  static const fuzzing::Files defaults = [] {
    const std::filesystem::path layout = scratch.path() / "layout";
    if (!data_layout::LayOutDataDirectory(layout.string())) fuzzing::Fail("mkdata", __FILE__, __LINE__);
    fuzzing::Files files = fuzzing::ReadDirectory(layout);
    FUZZ_CHECK(files.count(kTrackRecords) == 1);
    return files;
  }();
  const std::filesystem::path run = scratch.path() / "run";

  fuzzing::InputReader input(std::span(data, size));
  fuzzing::Files files = defaults;
  fuzzing::SpliceInput(files, input);
  fuzzing::WriteDirectory(run, files);

  fuzzing::HeadlessMachine machine(run.string());
  fuzzing::ScriptKeys(machine.backend, input);
  try {
    const int status = RunRecordbook(machine.machine);
    FUZZ_CHECK(fuzzing::IsExitStatus(status));
    // Status 1 is a missing data file, and then standard error is told which.
    FUZZ_CHECK((status == 1) == !machine.machine.closing_note.empty());
    FUZZ_CHECK(machine.backend.restores() > 0);
  } catch (const platform::KeyScriptExhausted&) {
  }

  fuzzing::Files after = fuzzing::ReadDirectory(run);
  // The directory's lock is the run's own, left for the next run to take.
  const std::string lock(files::kDataDirectoryLockName);
  if (files.find(lock) == files.end()) after.erase(lock);
  FUZZ_CHECK(after.size() == files.size());
  for (const auto& [name, contents] : files) {
    const auto now = after.find(name);
    FUZZ_CHECK(now != after.end());
    if (name == kTrackRecords) {
      FUZZ_CHECK(ChangedOneRecordAtMost(contents, now->second));
    } else {
      FUZZ_CHECK(now->second == contents);
    }
  }
  return 0;
}
