// Record files of a fixed record size in one data directory. The system calls go through one
// small interface, so a test can fail a chosen write, flush or rename on purpose. Every failure
// becomes a RuntimeError carrying its number and the file's name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/runtime_error.h"

namespace files {

// The file system calls, POSIX style: -1 with errno set on failure.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, int mode) = 0;
  virtual ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) = 0;
  // The next bytes of a file read in order, as a pipe is.
  virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) = 0;
  virtual int FSync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual off_t Size(int fd) = 0;
  virtual int FStat(int fd, struct stat& status) = 0;
  virtual int FChmod(int fd, mode_t mode) = 0;
  virtual int FChown(int fd, uid_t owner, gid_t group) = 0;
  virtual int Truncate(int fd, off_t size) = 0;
  // An exclusive advisory lock on the open file, without waiting: EWOULDBLOCK when another
  // open of it holds one.
  virtual int LockExclusive(int fd) = 0;
  // Removes the name itself, never what a link points to.
  virtual int Unlink(const std::string& path) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Flushes a directory's entries to disk.
  virtual int SyncDirectory(const std::string& path) = 0;
  // Whether this program may make files in the directory (its effective rights, a read-only
  // file system included).
  virtual bool DirectoryWritable(const std::string& path) = 0;
  // The names in a directory; false with errno set when it cannot be read.
  virtual bool List(const std::string& path, std::vector<std::string>& names) = 0;
  // The first `size` bytes of the file in memory, read-only, for reading here and there (a
  // page touched reads that page, not the pages around it); nullptr with errno set on failure.
  virtual const void* Map(int fd, std::size_t size) = 0;
  // A mapping about to be read from start to end: pages are read well ahead.
  virtual int AdviseInOrder(const void* address, std::size_t size) = 0;
  virtual int Unmap(const void* address, std::size_t size) = 0;
  // Starts writing the bytes written at [offset, offset + size) out to disk, without waiting:
  // a flush later finds them written. Only advice.
  virtual int StartWriteOut(int fd, off_t offset, off_t size) = 0;
};

// Whether two file names are the same but for letter case, as a data directory matches them.
bool SameIgnoringCase(std::string_view a, std::string_view b);

class PosixFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, int mode) override;
  ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override;
  int FSync(int fd) override;
  int StartWriteOut(int fd, off_t offset, off_t size) override;
  int Close(int fd) override;
  off_t Size(int fd) override;
  int FStat(int fd, struct stat& status) override;
  int FChmod(int fd, mode_t mode) override;
  int FChown(int fd, uid_t owner, gid_t group) override;
  int Truncate(int fd, off_t size) override;
  int LockExclusive(int fd) override;
  int Unlink(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& path) override;
  bool DirectoryWritable(const std::string& path) override;
  bool List(const std::string& path, std::vector<std::string>& names) override;
  const void* Map(int fd, std::size_t size) override;
  int AdviseInOrder(const void* address, std::size_t size) override;
  int Unmap(const void* address, std::size_t size) override;
};

namespace detail {

// A text of at most N characters in place, so the table below takes nothing from the heap
// (whose count the exit statistics show).
template <std::size_t N>
class ShortText {
 public:
  bool Set(std::string_view text) {
    if (text.size() > N) return false;
    std::copy(text.begin(), text.end(), bytes_.begin());
    size_ = text.size();
    return true;
  }
  std::string_view view() const { return std::string_view(bytes_.data(), size_); }

 private:
  std::array<char, N> bytes_{};
  std::size_t size_ = 0;
};

// The spelling on disk of names found under another one (DOGINDEX.DAT for dogindex.dat), so
// that the next open goes straight to the file instead of missing the name asked for first.
// The data files keep their names while a program runs: no other program may change them
// meanwhile, and the program itself never makes a second spelling (a new file and a rename
// take the spelling already there). A spelling that no longer opens is looked up again.
class Spellings {
 public:
  std::string_view Find(std::string_view directory, std::string_view name) const {
    for (const Entry& entry : entries_) {
      if (entry.used && entry.directory.view() == directory && entry.name.view() == name) {
        return entry.actual.view();
      }
    }
    return {};
  }
  void Remember(std::string_view directory, std::string_view name, std::string_view actual) {
    Forget(directory, name);
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry.used = entry.directory.Set(directory) && entry.name.Set(name) && entry.actual.Set(actual);
  }
  void Forget(std::string_view directory, std::string_view name) {
    for (Entry& entry : entries_) {
      if (entry.used && entry.directory.view() == directory && entry.name.view() == name) {
        entry.used = false;
      }
    }
  }

 private:
  struct Entry {
    bool used = false;
    ShortText<255> directory;
    ShortText<63> name, actual;
  };
  std::array<Entry, 8> entries_{};
  std::size_t next_ = 0;
};


}  // namespace detail

class DataDirectory;

class RecordFile {
 public:
  enum class Access { kRead, kReadWrite };

  RecordFile(DataDirectory& directory, std::string name, std::size_t record_size);
  ~RecordFile();  // closes a file still open, without reporting
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file.
  void Open(Access access = Access::kReadWrite);
  // How a file created new is spelled on disk: in lower case, as the dog files' own spell
  // theirs, or as named (a file the user is told of by its name in capitals, such as RACES.CSV).
  enum class NewName { kLowerCase, kAsNamed };
  // Creates the file new under its lower-case name (or as named), after removing a file or link
  // left under that name (the name only: a link's target is never touched). A name that cannot
  // be removed (a directory) or that appears again meanwhile is an error.
  void Create(NewName new_name = NewName::kLowerCase);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Whole records in the file (size div record size).
  std::int64_t Count();
  // The file's size in bytes, a part of a record at its end included.
  std::int64_t SizeInBytes();
  // Reads whole records from `position` (0-based) into `records` (a multiple of the record
  // size). A record past the end of the file is error 100.
  void Read(std::int64_t position, std::span<std::uint8_t> records);
  // Reads the record at `position` as far as the file goes: a file that ends inside the record
  // is not an error. Returns the bytes read.
  std::size_t ReadAvailable(std::int64_t position, std::span<std::uint8_t> record);
  // Writes whole records at `position`; at most at the end (appending). Past the end is 100.
  // The size is asked only for a write beyond the records the file is known to hold, so a
  // file written from its start onwards is never asked.
  void Write(std::int64_t position, std::span<const std::uint8_t> records);
  // Flushes the file's data to disk.
  void Flush();
  // Starts writing the records at `position` out to disk, so that a flush later has less to
  // wait for. Only advice: a failure changes nothing.
  void StartWriteOut(std::int64_t position, std::int64_t count);
  // Gives this file the permission bits of `old` (open), and its owner and group where the
  // program may set them: a file that replaces `old` keeps what its user chose.
  void KeepModeAndOwnerOf(RecordFile& old);
  // Cuts the file to `records` records.
  void Truncate(std::int64_t records);

  // The file's whole records in memory, read-only, until the file is closed. The size is asked
  // each time and the file mapped again when it changed, so a file another program shortened
  // is never read past its end.
  std::span<const std::uint8_t> Map();
  // The mapping is about to be read from start to end. Only advice: a failure changes nothing.
  void WillReadMappingInOrder();
  // Whether the file, when last mapped, ended with bytes short of a whole record.
  bool MappedPartRecord() const {
    return mapped_file_size_ > 0 && static_cast<std::size_t>(mapped_file_size_) % record_size_ != 0;
  }

  const std::string& name() const { return name_; }
  std::size_t record_size() const { return record_size_; }

 private:
  [[noreturn]] void Fail(int errno_value, Operation operation);
  void RequireOpen();
  void Unmap();

  DataDirectory& directory_;
  std::string name_;
  std::size_t record_size_;
  int fd_ = -1;
  std::int64_t records_known_ = 0;  // the file holds at least these
  const std::uint8_t* mapped_ = nullptr;
  std::size_t mapped_bytes_ = 0;
  off_t mapped_file_size_ = -1;  // the size the mapping was made for
};

// The directory the data files live in. Names are matched without regard to case: the exact
// name first, else the first file (in byte order) whose name matches ignoring case; a new file
// takes the lower-case name.
class DataDirectory {
 public:
  explicit DataDirectory(FileSystem& file_system, std::string path = ".");

  FileSystem& file_system() { return file_system_; }
  const std::string& path() const { return path_; }

  // The name on disk of `name`, or an empty string when there is none.
  std::string ActualName(std::string_view name);
  // The full path under which `name` is opened: its actual name, else its lower-case name.
  std::string PathOf(std::string_view name);

  // True when the file exists and opens for reading.
  bool CanOpen(std::string_view name);
  // Removes the file; a missing file is error 2.
  void Delete(std::string_view name);
  // Renames `from` onto `to`, replacing an existing `to` under its actual name (atomically).
  void Rename(std::string_view from, std::string_view to);
  // Flushes the directory's entries (after a rename). A file system that cannot is no error.
  void Sync();

  // The file opened for reading and kept open for the run, so that lookups do not open it each
  // time. It is closed when the program itself deletes, replaces or creates it anew (the next
  // call opens the new file) and when the directory goes.
  RecordFile& Kept(std::string_view name, std::size_t record_size);

  // The spellings on disk of names opened under another one, remembered for the run.
  detail::Spellings& spellings() { return spellings_; }

  // The directory runs without its lock, as nothing can be written in it: every change of its
  // files is refused before it starts.
  void RefuseChanges() { changes_refused_ = true; }
  bool changes_refused() const { return changes_refused_; }

 private:
  friend class RecordFile;
  void CloseKept(std::string_view name);

  FileSystem& file_system_;
  std::string path_;
  detail::Spellings spellings_;
  bool changes_refused_ = false;
  std::array<std::optional<RecordFile>, 4> kept_;  // in place: names are short
};

}  // namespace files
