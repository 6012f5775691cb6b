/*
 * Finds, opens, reads, writes, maps and replaces files of fixed-size records in one directory,
 * matching names without regard to ASCII case. PosixFileSystem passes calls on to the kernel and
 * leaves errno set; the layers above turn a failure they do not tolerate into a RuntimeError at
 * once, before another call can overwrite errno. RecordFile turns record positions into byte
 * offsets, and opens through OpenExisting, which shares the directory's table of remembered
 * spellings. Deleting, renaming or creating a file first closes the kept reader of that name and
 * forgets its spelling, so that later lookups do not reach the file that went.
 */
#include "files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>

#include "files/runtime_error.h"

namespace files {

// ---- POSIX calls ----------------------------------------------------------------------------

int PosixFileSystem::Open(const std::string& path, int flags, int mode) {
  int fd;
  do {
    // Closed on exec, so a program started from this one does not inherit data files, nor the lock
    // file, whose flock would live on as long as the inherited descriptor did.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t PosixFileSystem::PRead(int fd, void* buffer, std::size_t size, off_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t PosixFileSystem::Read(int fd, void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t PosixFileSystem::PWrite(int fd, const void* buffer, std::size_t size, off_t offset) {
  ssize_t n;
  do {
    n = ::pwrite(fd, buffer, size, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

int PosixFileSystem::FSync(int fd) { return ::fsync(fd); }
int PosixFileSystem::StartWriteOut(int fd, off_t offset, off_t size) {
  // This starts the writing of dirty pages but promises nothing about their reaching the disk;
  // FSync is still needed for that.
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}
// Not repeated on EINTR: Linux has released the descriptor by then, and a second close could hit a
// file opened since under the same number.
int PosixFileSystem::Close(int fd) { return ::close(fd); }

// The end of a regular file is its size; asking for it so is a fraction of what fstat costs,
// which a lookup pays every time. Reads and writes name their offsets, so the position moved
// does not matter.
off_t PosixFileSystem::Size(int fd) { return ::lseek(fd, 0, SEEK_END); }

int PosixFileSystem::FStat(int fd, struct stat& status) { return ::fstat(fd, &status); }
int PosixFileSystem::FChmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int PosixFileSystem::FChown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int PosixFileSystem::Truncate(int fd, off_t size) {
  int result;
  do {
    result = ::ftruncate(fd, size);
  } while (result != 0 && errno == EINTR);
  return result;
}

int PosixFileSystem::LockExclusive(int fd) {
  int result;
  do {
    // LOCK_NB makes a lock held elsewhere come back as EWOULDBLOCK instead of a wait. The lock
    // belongs to the open file, so the caller must keep fd open for as long as it wants the lock.
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result;
}

int PosixFileSystem::Unlink(const std::string& path) { return ::unlink(path.c_str()); }

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int PosixFileSystem::SyncDirectory(const std::string& path) {
  const int fd = Open(path, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  // close may overwrite errno, and DataDirectory::Sync needs the one from fsync to tell EINVAL
  // from a real failure.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return result;
}

bool PosixFileSystem::DirectoryWritable(const std::string& path) {
  // Making a name in a directory takes both write and search permission. AT_EACCESS checks the
  // effective ids, which are the ones open goes by, instead of the real ones.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool PosixFileSystem::List(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  names.clear();
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return true;
}

// A lookup touches a score of pages far apart; reading ahead around each would multiply what a
// cold lookup reads from disk.
const void* PosixFileSystem::Map(int fd, std::size_t size) {
  // A shared mapping shows later writes to the file, so RecordFile::Map can keep it while the size
  // stays the same. A size of zero is refused by mmap, so callers must not ask for it.
  void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  // MAP_FAILED is not a null pointer, so it is translated into the nullptr that callers test for.
  if (address == MAP_FAILED) return nullptr;
  ::madvise(address, size, MADV_RANDOM);
  return address;
}

int PosixFileSystem::AdviseInOrder(const void* address, std::size_t size) {
  // Replaces the random-access advice given in Map for this range. The cast only satisfies
  // madvise's signature; the pages stay read-only.
  return ::madvise(const_cast<void*>(address), size, MADV_SEQUENTIAL);
}

int PosixFileSystem::Unmap(const void* address, std::size_t size) {
  return ::munmap(const_cast<void*>(address), size);
}

// ---- The data directory -------------------------------------------------------------------

namespace {

// Only A to Z change, whatever the locale, and other bytes pass through as they are. Name matching
// and the spelling of new files both rest on this one rule.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(), Lower);
  return result;
}

std::string UpperCase(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return result;
}


// Opens an existing file as DataDirectory::PathOf names it, mostly without reading the
// directory: the spelling it was found under before, else the exact name, else the name in
// capitals, which of all the spellings that match ignoring case comes first in byte order (the
// one an installation has). Only when none of them exists is the directory read. A dangling
// link under the exact name does not hide the capitals.
int OpenExisting(DataDirectory& directory, const std::string& name, int flags) {
  FileSystem& files = directory.file_system();
  const std::string prefix = directory.path() + "/";
  int fd;
  if (const std::string_view found = directory.spellings().Find(directory.path(), name); !found.empty()) {
    // The view points into the spellings table, so it is copied into the path before Forget can
    // free its entry.
    fd = files.Open(prefix + std::string(found), flags, 0);
    // Only a missing file moves the search on. Another error, such as EACCES, is about a file that
    // was found, and goes back with errno intact for the caller to report.
    if (fd >= 0 || errno != ENOENT) return fd;
    directory.spellings().Forget(directory.path(), name);
  }
  fd = files.Open(prefix + name, flags, 0);
  if (fd >= 0 || errno != ENOENT) return fd;
  const std::string capitals = UpperCase(name);
  // A name already in capitals was tried just above, so a second open of it would be wasted.
  if (capitals != name) {
    fd = files.Open(prefix + capitals, flags, 0);
    if (fd >= 0) directory.spellings().Remember(directory.path(), name, capitals);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  const std::string actual = directory.ActualName(name);
  // With no match the lower-case name is tried, which normally fails with ENOENT and so leaves the
  // caller an errno to report.
  fd = files.Open(prefix + (actual.empty() ? LowerCase(name) : actual), flags, 0);
  if (fd >= 0 && !actual.empty() && actual != name) {
    directory.spellings().Remember(directory.path(), name, actual);
  }
  return fd;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The lengths are compared first, which keeps std::equal from running past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

DataDirectory::DataDirectory(FileSystem& file_system, std::string path)
    : file_system_(file_system), path_(std::move(path)) {}

std::string DataDirectory::ActualName(std::string_view name) {
  std::vector<std::string> names;
  if (!file_system_.List(path_, names)) {
    throw RuntimeError::FromErrno(errno, Operation::kOpen, std::string(name));
  }
  // Sorting makes the choice independent of the order the directory is read in. Capitals sort
  // before small letters, so with DogIndex.dat and DOGINDEX.DAT both present, a search for
  // dogindex.dat yields DOGINDEX.DAT.
  std::sort(names.begin(), names.end());
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  for (const std::string& candidate : names) {
    if (SameIgnoringCase(candidate, name)) return candidate;
  }
  return {};
}

std::string DataDirectory::PathOf(std::string_view name) {
  std::string actual = ActualName(name);
  return path_ + "/" + (actual.empty() ? LowerCase(name) : actual);
}

bool DataDirectory::CanOpen(std::string_view name) {
  // PathOf lists the directory, so an unreadable directory throws here instead of giving false.
  const int fd = file_system_.Open(PathOf(name), O_RDONLY, 0);
  if (fd < 0) return false;
  file_system_.Close(fd);
  return true;
}

void DataDirectory::Delete(std::string_view name) {
  // An unlinked file stays readable through an open descriptor, so a kept reader left open would
  // go on serving the deleted file.
  CloseKept(name);
  spellings_.Forget(path_, name);
  if (file_system_.Unlink(PathOf(name)) != 0) {
    throw RuntimeError::FromErrno(errno, Operation::kDelete, std::string(name));
  }
}

void DataDirectory::Rename(std::string_view from, std::string_view to) {
  CloseKept(from);
  CloseKept(to);
  spellings_.Forget(path_, from);
  spellings_.Forget(path_, to);
  const std::string source = ActualName(from);
  if (source.empty()) throw RuntimeError(kErrorFileNotFound, std::string(from));
  const std::string target = ActualName(to);
  // Renaming onto the spelling already on disk replaces that file. Going to the lower-case name
  // instead would leave DOGINDEX.DAT and dogindex.dat side by side.
  if (file_system_.Rename(path_ + "/" + source,
                          path_ + "/" + (target.empty() ? LowerCase(to) : target)) != 0) {
    throw RuntimeError::FromErrno(errno, Operation::kRename, std::string(from));
  }
  // The file keeps the spelling it replaced.
  if (!target.empty() && target != to) spellings_.Remember(path_, to, target);
}

// A file system that cannot flush a directory (EINVAL) has done all it can: the rename before
// stands.
void DataDirectory::Sync() {
  if (file_system_.SyncDirectory(path_) != 0 && errno != EINVAL) {
    throw RuntimeError::FromErrno(errno, Operation::kFlush, path_);
  }
}

// Looks for a kept file with exactly this name and record size, else opens one in the first free
// place. The reference is good until CloseKept empties that place, so callers should ask again
// after a delete, rename or creation.
RecordFile& DataDirectory::Kept(std::string_view name, std::size_t record_size) {
  std::optional<RecordFile>* free = nullptr;
  for (std::optional<RecordFile>& kept : kept_) {
    if (kept && kept->name() == name && kept->record_size() == record_size) {
      if (!kept->IsOpen()) kept->Open(RecordFile::Access::kRead);  // closed by a replacement
      return *kept;
    }
    if (!kept && free == nullptr) free = &kept;
  }
  assert(free != nullptr && "more files kept than there are places");
  free->emplace(*this, std::string(name), record_size);
  try {
    (*free)->Open(RecordFile::Access::kRead);
  } catch (...) {
    // The place is emptied again, so a file that failed to open does not use up one of the few
    // there are.
    free->reset();
    throw;
  }
  return **free;
}

// A kept file is closed without a report: only reads were made through it.
void DataDirectory::CloseKept(std::string_view name) {
  for (std::optional<RecordFile>& kept : kept_) {
    // Matching ignores case because two spellings can stand for one file on disk. Resetting
    // destroys the RecordFile, which unmaps and closes it.
    if (kept && SameIgnoringCase(kept->name(), name)) kept.reset();
  }
}

// ---- Record files -------------------------------------------------------------------------

RecordFile::RecordFile(DataDirectory& directory, std::string name, std::size_t record_size)
    : directory_(directory), name_(std::move(name)), record_size_(record_size) {}

RecordFile::~RecordFile() {
  Unmap();
  // Calls the file system directly, since RecordFile::Close throws on failure and a destructor
  // must not. Code that needs to hear of a failed close must call Close itself.
  if (fd_ >= 0) directory_.file_system().Close(fd_);
}

void RecordFile::Unmap() {
  if (mapped_ != nullptr) directory_.file_system().Unmap(mapped_, mapped_bytes_);
  mapped_ = nullptr;
  mapped_bytes_ = 0;
  // No file has the size -1, so the next Map makes a fresh start even for an empty file.
  mapped_file_size_ = -1;
}

void RecordFile::Fail(int errno_value, Operation operation) {
  throw RuntimeError::FromErrno(errno_value, operation, name_);
}

void RecordFile::RequireOpen() {
  if (fd_ < 0) throw RuntimeError(kErrorFileNotOpen, name_);
}

void RecordFile::Open(Access access) {
  if (fd_ >= 0) Close();
  const int flags = access == Access::kRead ? O_RDONLY : O_RDWR;
  fd_ = OpenExisting(directory_, name_, flags);
  if (fd_ < 0) Fail(errno, Operation::kOpen);
  // What was known of an earlier file under this object does not hold for the new one. Zero is a
  // lower bound that is true of any file.
  records_known_ = 0;
}

// Never through a link: whatever a leftover name points to is left alone, and a name that turns
// up again between the removal and the creation fails the creation (EEXIST) instead of being
// used. A directory under the name cannot be removed (EISDIR): an error.
void RecordFile::Create(NewName new_name) {
  if (fd_ >= 0) Close();
  // A kept reader would still hold the file about to be unlinked, and a remembered spelling could
  // lead the next Open past the new file to another one.
  directory_.CloseKept(name_);
  directory_.spellings().Forget(directory_.path(), name_);
  FileSystem& files = directory_.file_system();
  const std::string path =
      directory_.path() + "/" + (new_name == NewName::kAsNamed ? name_ : LowerCase(name_));
  if (files.Unlink(path) != 0 && errno != ENOENT) Fail(errno, Operation::kDelete);
  fd_ = files.Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd_ < 0) Fail(errno, Operation::kOpen);
  records_known_ = 0;
}

// The owner first: a change of owner may clear the set-id bits, which the mode then restores.
// Only the superuser may give a file away, so a refused owner (EPERM) keeps the saver's.
void RecordFile::KeepModeAndOwnerOf(RecordFile& old) {
  RequireOpen();
  old.RequireOpen();
  FileSystem& files = directory_.file_system();
  struct stat status {};
  if (files.FStat(old.fd_, status) != 0) old.Fail(errno, Operation::kOther);
  if (files.FChown(fd_, status.st_uid, status.st_gid) != 0 && errno != EPERM) {
    Fail(errno, Operation::kOther);
  }
  // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits:
  // 0100644 becomes 0644.
  if (files.FChmod(fd_, status.st_mode & 07777) != 0) Fail(errno, Operation::kOther);
}

void RecordFile::Truncate(std::int64_t records) {
  RequireOpen();
  const auto size = static_cast<off_t>(records * static_cast<std::int64_t>(record_size_));
  if (directory_.file_system().Truncate(fd_, size) != 0) Fail(errno, Operation::kWrite);
  // Cutting lowers the bound. If the call made the file longer, the old bound is still true,
  // merely low.
  records_known_ = std::min(records_known_, records);
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  Unmap();
  const int fd = fd_;
  // Cleared before the close, so that if Fail throws, the object already counts as closed and the
  // destructor does not close the descriptor a second time.
  fd_ = -1;
  // Reported as a flush failure, since some file systems report a delayed write error only at
  // close.
  if (directory_.file_system().Close(fd) != 0) Fail(errno, Operation::kFlush);
}

std::int64_t RecordFile::Count() {
  RequireOpen();
  const off_t size = directory_.file_system().Size(fd_);
  if (size < 0) Fail(errno, Operation::kOther);
  // The division drops a part record at the end: 1000 bytes of 128-byte records count as 7, with
  // 104 bytes left over. The result replaces the known count, so it can also lower it.
  records_known_ = static_cast<std::int64_t>(size) / static_cast<std::int64_t>(record_size_);
  return records_known_;
}

std::int64_t RecordFile::SizeInBytes() {
  RequireOpen();
  const off_t size = directory_.file_system().Size(fd_);
  if (size < 0) Fail(errno, Operation::kOther);
  records_known_ = static_cast<std::int64_t>(size) / static_cast<std::int64_t>(record_size_);
  return static_cast<std::int64_t>(size);
}

// A record past the end shows as a read that comes back short, so no size is asked for first.
void RecordFile::Read(std::int64_t position, std::span<std::uint8_t> records) {
  RequireOpen();
  if (position < 0) throw RuntimeError(kErrorDiskRead, name_);
  std::size_t done = 0;
  while (done < records.size()) {
    const ssize_t n = directory_.file_system().PRead(
        fd_, records.data() + done, records.size() - done,
        static_cast<off_t>(position * static_cast<std::int64_t>(record_size_) + done));
    if (n < 0) Fail(errno, Operation::kRead);
    // The end of the file came before the span was full. The part read so far is already in the
    // caller's buffer when this throws.
    if (n == 0) throw RuntimeError(kErrorDiskRead, name_);
    done += static_cast<std::size_t>(n);
  }
}

// Bytes of `record` beyond the returned count are left as they were. With 128-byte records and a
// 300-byte file, position 2 starts at byte 256 and gives 44; a position past the end gives 0.
std::size_t RecordFile::ReadAvailable(std::int64_t position, std::span<std::uint8_t> record) {
  RequireOpen();
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = directory_.file_system().PRead(
        fd_, record.data() + done, record.size() - done,
        static_cast<off_t>(position * static_cast<std::int64_t>(record_size_) + done));
    if (n < 0) Fail(errno, Operation::kRead);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void RecordFile::Write(std::int64_t position, std::span<const std::uint8_t> records) {
  RequireOpen();
  // Writing beyond the end would leave a gap of zero records. With 10 records known, a write at 10
  // appends without asking the size, while one at 12 calls Count and is refused unless the file
  // has grown to at least 12.
  if (position < 0 || (position > records_known_ && position > Count())) {
    throw RuntimeError(kErrorDiskRead, name_);
  }
  std::size_t done = 0;
  while (done < records.size()) {
    const ssize_t n = directory_.file_system().PWrite(
        fd_, records.data() + done, records.size() - done,
        static_cast<off_t>(position * static_cast<std::int64_t>(record_size_) + done));
    if (n < 0) Fail(errno, Operation::kWrite);
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) throw RuntimeError(kErrorDiskWrite, name_);
    done += static_cast<std::size_t>(n);
  }
  // Overwriting in the middle must not lower the bound: with 10 known, two records at 4 leave 10,
  // and two at 10 make it 12.
  records_known_ = std::max(records_known_,
                            position + static_cast<std::int64_t>(records.size() / record_size_));
}

// The span returned stays valid until Close, destruction, or a later Map that finds another size,
// since each of these unmaps the memory under it.
std::span<const std::uint8_t> RecordFile::Map() {
  RequireOpen();
  FileSystem& files = directory_.file_system();
  const off_t size = files.Size(fd_);
  if (size < 0) Fail(errno, Operation::kOther);
  if (size != mapped_file_size_) {
    Unmap();
    // Rounds down to whole records: 1000 bytes of 128-byte records map as 896. An empty result is
    // not mapped and yields an empty span.
    const auto bytes = static_cast<std::size_t>(size) / record_size_ * record_size_;
    if (bytes > 0) {
      const void* address = files.Map(fd_, bytes);
      if (address == nullptr) Fail(errno, Operation::kRead);
      mapped_ = static_cast<const std::uint8_t*>(address);
      mapped_bytes_ = bytes;
    }
    // The unrounded size is kept, both to notice growth of less than a record and for
    // MappedPartRecord. It is set last, so after a failed mapping it is still -1 and the next call
    // tries again.
    mapped_file_size_ = size;
  }
  return {mapped_, mapped_bytes_};
}

void RecordFile::WillReadMappingInOrder() {
  if (mapped_ != nullptr) directory_.file_system().AdviseInOrder(mapped_, mapped_bytes_);
}

void RecordFile::StartWriteOut(std::int64_t position, std::int64_t count) {
  // Being only advice, this passes over a closed file quietly where the other operations throw.
  if (fd_ < 0) return;
  const auto record_size = static_cast<std::int64_t>(record_size_);
  directory_.file_system().StartWriteOut(fd_, position * record_size, count * record_size);
}

void RecordFile::Flush() {
  RequireOpen();
  // Must come before Close, which gives up the descriptor. FileReplacement relies on it before its
  // rename, so that the new name cannot reach the disk ahead of the data.
  if (directory_.file_system().FSync(fd_) != 0) Fail(errno, Operation::kFlush);
}

}  // namespace files
