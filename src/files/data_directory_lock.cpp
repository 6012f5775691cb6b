#include "files/data_directory_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "files/runtime_error.h"

namespace files {

namespace {

bool ReadOnly(int errno_value) { return errno_value == EACCES || errno_value == EROFS; }

}  // namespace

// The lock file is never followed through a link. A lock taken on a file opened for reading
// only holds as well, so a lock file of another user's that this one may not write still
// serves. Where the file can neither be made nor opened, the directory is read-only to this
// program: nothing can be written there, so it runs without a lock.
DataDirectoryLock::DataDirectoryLock(DataDirectory& directory)
    : file_system_(directory.file_system()) {
  const std::string path = directory.path() + "/" + std::string(kDataDirectoryLockName);
  fd_ = file_system_.Open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (fd_ < 0 && ReadOnly(errno)) {
    fd_ = file_system_.Open(path, O_RDONLY | O_NOFOLLOW, 0);
    if (fd_ < 0 && (errno == ENOENT || ReadOnly(errno))) return;
  }
  if (fd_ < 0) {
    throw RuntimeError::FromErrno(errno, Operation::kOpen, std::string(kDataDirectoryLockName));
  }
  if (file_system_.LockExclusive(fd_) == 0) return;
  const int error = errno;
  file_system_.Close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK) {
    refused_ = true;
    return;
  }
  throw RuntimeError::FromErrno(error, Operation::kOther, std::string(kDataDirectoryLockName));
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) file_system_.Close(fd_);
}

}  // namespace files
