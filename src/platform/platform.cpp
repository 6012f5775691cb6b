#include "platform/platform.h"

#include <cassert>
#include <cstdio>

#include "platform/runtime_error.h"

namespace platform {

namespace {
Platform* installed = nullptr;  // the machine of the running program
}

Platform& Current() {
  assert(installed != nullptr);
  return *installed;
}

PlatformScope::PlatformScope(Platform& platform) : previous_(installed) { installed = &platform; }

PlatformScope::~PlatformScope() { installed = previous_; }

void NoteMissingFile(std::string_view program, std::string_view file) {
  Platform& platform = Current();
  const std::string& directory = platform.files.path();
  platform.closing_note = std::string(program) + ": " + std::string(file) + " is missing in " +
                          directory + "; lay out a data directory with: mkdata " + directory;
}

int RunProgram(Platform& platform, const std::function<int()>& body) {
  PlatformScope scope(platform);
  try {
    const int status = body();
    platform.console.Present();
    platform.console.backend().Restore();
    if (!platform.closing_note.empty()) {
      std::fprintf(stderr, "%s\n", platform.closing_note.c_str());
      std::fflush(stderr);
    }
    return status;
  } catch (const RuntimeError& error) {
    platform.console.NoSound();
    platform.console.backend().Restore();
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    return error.number();
  }
}

}  // namespace platform
