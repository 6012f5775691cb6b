// A whole run of handicapper on the headless platform, in a data directory of its own.
#pragma once

#include <filesystem>
#include <string>

#include "support/frames.h"
#include "support/headless_session.h"
#include "support/temp_dir.h"

namespace testing_support {

class DataDirectorySession {
 public:
  // Lays the directory out with mkdata's default files.
  DataDirectorySession();

  TempDir dir;
  HeadlessSession session{dir.path().string()};
  platform::HeadlessBackend& keys() { return session.backend; }
  std::filesystem::path File(const std::string& name) const { return dir.path() / name; }

  // True when some recorded frame shows `text` on `row`.
  bool Showed(int row, const std::string& text) const;
  // How many recorded frames show `text` on `row`, counting a run of frames once.
  int TimesShown(int row, const std::string& text) const;
};

}  // namespace testing_support
