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

int RunProgram(Platform& platform, const std::function<int()>& body) {
  PlatformScope scope(platform);
  try {
    const int status = body();
    platform.console.Present();
    platform.console.backend().Restore();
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
