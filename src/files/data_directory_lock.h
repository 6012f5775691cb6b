// One writer per data directory: every program that may write there holds an advisory lock on
// handicapper.lock in it for the whole run, so a second one is refused before it changes
// anything. The kernel drops the lock of a program that dies, so none is ever left stale.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace files {

inline constexpr std::string_view kDataDirectoryLockName = "handicapper.lock";

class DataDirectoryLock {
 public:
  enum class Outcome {
    kLocked,
    kInUse,       // another program holds it
    kUnopenable,  // the lock file is there but this program may not open it
    kUnlocked,    // nothing can be written in the directory: no lock, and no change allowed
    kNoDataFiles, // a file the program needs is missing: no lock file is made there
  };

  // Takes the lock, without waiting, in a directory that holds every file of `needed`. Where
  // the lock file can neither be made nor opened, a directory in which this program can write
  // refuses the run; one in which it cannot runs unlocked, and then the directory refuses every
  // change of its files (as it does without the needed files). A lock file that cannot be opened
  // for another reason is a run-time error.
  explicit DataDirectoryLock(DataDirectory& directory,
                             std::span<const std::string_view> needed = {});
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  Outcome outcome() const { return outcome_; }
  // The program must not go on: another program holds the lock, or its file cannot be opened.
  bool refused() const { return outcome_ == Outcome::kInUse || outcome_ == Outcome::kUnopenable; }
  // Why, in one line: "PROGRAM: the data directory DIR is in use by another program
  // (handicapper.lock)" or "PROGRAM: the lock file DIR/handicapper.lock cannot be opened:
  // permission denied". DIR as the program shows its directory.
  std::string RefusalLine(std::string_view program, std::string_view shown_directory) const;

 private:
  FileSystem& file_system_;
  int fd_ = -1;
  int open_error_ = 0;
  Outcome outcome_ = Outcome::kLocked;
};

}  // namespace files
