// The machine a program runs on: its console and its data directory. One is installed for the
// length of a run; the toolkit operations work on it, as they would on the one real screen.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "files/file_system.h"

namespace platform {

struct Platform {
  Console& console;
  files::DataDirectory& files;
  // Said on standard error once the terminal is given back (what to do after a run that
  // could not do its work).
  std::string closing_note = {};
};

// The installed platform. Only valid inside a run.
Platform& Current();
// Whether a platform is installed: inside a run.
bool Installed();

// Installs a platform for its lifetime (the previous one comes back afterwards).
class PlatformScope {
 public:
  explicit PlatformScope(Platform& platform);
  ~PlatformScope();
  PlatformScope(const PlatformScope&) = delete;
  PlatformScope& operator=(const PlatformScope&) = delete;

 private:
  Platform* previous_;
};

// Leaves the closing note for a data file missing from the running program's directory: which
// file, where, and how to lay a data directory out.
void NoteMissingFile(std::string_view program, std::string_view file);

// The top level of both programs: installs the platform, runs `body` and returns its exit
// status. A run-time error restores the terminal, writes "Runtime error N: TEXT (FILE)" and a
// line break to standard error and returns N. The closing note, if any, follows the restore.
int RunProgram(Platform& platform, const std::function<int()>& body);

// The same for a program that writes to the data directory: it holds the directory's lock for
// the whole run, made only where every file of `needed` is (elsewhere the body runs unlocked,
// to report what is missing). When another program holds it, or its file cannot be opened,
// nothing is run: the terminal is given back, the lock's refusal line ("PROGRAM: the data
// directory DIR is in use by another program (handicapper.lock)") goes to standard error and
// the status is 1.
int RunWritingProgram(Platform& platform, std::string_view program,
                      std::span<const std::string_view> needed,
                      const std::function<int()>& body);

}  // namespace platform
