/*
 * Wraps a program's run: the platform is made current, the body runs, the terminal is given back,
 * and then messages go to standard error. The writing variant takes its lock inside that wrapper,
 * so a run-time error raised while locking is reported like one from the body. A single pointer
 * holds the current platform, and nested scopes must end in reverse order.
 */
#include "platform/platform.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "files/data_directory_lock.h"
#include "files/missing_file.h"
#include "files/runtime_error.h"

namespace platform {

namespace {
Platform* installed = nullptr;  // the machine of the running program
}

Platform& Current() {
  assert(installed != nullptr);
  return *installed;
}

bool Installed() { return installed != nullptr; }

PlatformScope::PlatformScope(Platform& platform) : previous_(installed) { installed = &platform; }

PlatformScope::~PlatformScope() { installed = previous_; }

void NoteMissingFile(std::string_view program, std::string_view file) {
  Platform& platform = Current();
  platform.closing_note = files::MissingFileNote(program, file, platform.files.path());
}

int RunProgram(Platform& platform, const std::function<int()>& body) {
  PlatformScope scope(platform);
  try {
    const int status = body();
    platform.console.Present();
    // Standard error is written only after this, or the text would land on the alternate screen
    // and vanish with it.
    platform.console.backend().Restore();
    if (!platform.closing_note.empty()) {
      std::fprintf(stderr, "%s\n", platform.closing_note.c_str());
      std::fflush(stderr);
    }
    return status;
  } catch (const files::RuntimeError& error) {
    platform.console.NoSound();
    platform.console.backend().Restore();
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    return error.number();
  }
}

int RunWritingProgram(Platform& platform, std::string_view program,
                      std::span<const std::string_view> needed,
                      const std::function<int()>& body) {
  // Declared outside the body so the lock is still held while RunProgram restores the terminal and
  // writes the closing note, and can still word its refusal afterwards.
  std::optional<files::DataDirectoryLock> lock;
  bool refused = false;
  const int status = RunProgram(platform, [&] {
    lock.emplace(platform.files, needed);
    if (lock->refused()) {
      refused = true;
      return 1;
    }
    return body();
  });
  // Set only once the lock exists, so a throw from its constructor leaves this false and the empty
  // optional untouched.
  if (refused) {
    std::fprintf(stderr, "%s\n",
                 lock->RefusalLine(program, files::ShownDirectory(platform.files.path())).c_str());
    std::fflush(stderr);
  }
  return status;
}

}  // namespace platform
