// One writer per data directory: every program that may write there holds an advisory lock on
// handicapper.lock in it for the whole run, so a second one is refused before it changes
// anything. The kernel drops the lock of a program that dies, so none is ever left stale.
#pragma once

#include <string_view>

#include "files/file_system.h"

namespace files {

inline constexpr std::string_view kDataDirectoryLockName = "handicapper.lock";

class DataDirectoryLock {
 public:
  // Takes the lock, without waiting. A lock file that cannot be opened for another reason than
  // a read-only directory is a run-time error.
  explicit DataDirectoryLock(DataDirectory& directory);
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  // Another program holds the lock: this one must not go on.
  bool refused() const { return refused_; }

 private:
  FileSystem& file_system_;
  int fd_ = -1;
  bool refused_ = false;
};

}  // namespace files
