#include "files/data_directory_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/runtime_error.h"

namespace files {

namespace {

bool Refused(int errno_value) {
  return errno_value == EACCES || errno_value == EROFS || errno_value == EPERM;
}

}  // namespace

// The lock file is never followed through a link. A lock taken on a file opened for reading
// only holds as well, so a lock file of another user's that this one may not write still
// serves.
DataDirectoryLock::DataDirectoryLock(DataDirectory& directory,
                                     std::span<const std::string_view> needed)
    : file_system_(directory.file_system()) {
  for (const std::string_view name : needed) {
    if (!directory.CanOpen(name)) {
      outcome_ = Outcome::kNoDataFiles;
      directory.RefuseChanges();
      return;
    }
  }
  const std::string path = directory.path() + "/" + std::string(kDataDirectoryLockName);
  fd_ = file_system_.Open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (fd_ < 0 && Refused(errno)) {
    fd_ = file_system_.Open(path, O_RDONLY | O_NOFOLLOW, 0);
    if (fd_ < 0 && (errno == ENOENT || Refused(errno))) {
      open_error_ = errno == ENOENT ? EACCES : errno;
      // Only where nothing can be written is running without the lock safe.
      if (file_system_.DirectoryWritable(directory.path())) {
        outcome_ = Outcome::kUnopenable;
      } else {
        outcome_ = Outcome::kUnlocked;
        directory.RefuseChanges();
      }
      return;
    }
  }
  if (fd_ < 0) {
    throw RuntimeError::FromErrno(errno, Operation::kOpen, std::string(kDataDirectoryLockName));
  }
  if (file_system_.LockExclusive(fd_) == 0) return;
  const int error = errno;
  file_system_.Close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK) {
    outcome_ = Outcome::kInUse;
    return;
  }
  throw RuntimeError::FromErrno(error, Operation::kOther, std::string(kDataDirectoryLockName));
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) file_system_.Close(fd_);
}

std::string DataDirectoryLock::RefusalLine(std::string_view program,
                                           std::string_view shown_directory) const {
  const std::string lock(kDataDirectoryLockName);
  if (outcome_ == Outcome::kUnopenable) {
    std::string cause = std::strerror(open_error_);
    if (!cause.empty() && cause[0] >= 'A' && cause[0] <= 'Z') cause[0] = static_cast<char>(cause[0] - 'A' + 'a');
    return std::string(program) + ": the lock file " + std::string(shown_directory) + "/" + lock +
           " cannot be opened: " + cause;
  }
  return std::string(program) + ": the data directory " + std::string(shown_directory) +
         " is in use by another program (" + lock + ")";
}

}  // namespace files
