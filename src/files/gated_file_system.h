// The file system of a program that a signal may stop in the middle of a change: every call that
// changes a file passes a gate, which the one who stops the program shuts. Shutting it waits for
// the call under way, and every later one waits for good, so that from then on the files stay as
// they are while the one who shut it works on them through the file system inside.
#pragma once

#include <shared_mutex>

#include "files/file_system.h"

namespace files {

class GatedFileSystem : public FileSystem {
 public:
  explicit GatedFileSystem(FileSystem& inside) : inside_(inside) {}

  // Waits until no changing call is under way and lets none start again. Once only.
  void Shut() { gate_.lock(); }
  FileSystem& inside() { return inside_; }

  int Open(const std::string& path, int flags, int mode) override;
  ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) override {
    return inside_.PRead(fd, buffer, size, offset);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    return inside_.Read(fd, buffer, size);
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override {
    const std::shared_lock pass(gate_);
    return inside_.PWrite(fd, buffer, size, offset);
  }
  int FSync(int fd) override {
    const std::shared_lock pass(gate_);
    return inside_.FSync(fd);
  }
  int Close(int fd) override { return inside_.Close(fd); }
  off_t Size(int fd) override { return inside_.Size(fd); }
  int FStat(int fd, struct stat& status) override { return inside_.FStat(fd, status); }
  int FChmod(int fd, mode_t mode) override {
    const std::shared_lock pass(gate_);
    return inside_.FChmod(fd, mode);
  }
  int FChown(int fd, uid_t owner, gid_t group) override {
    const std::shared_lock pass(gate_);
    return inside_.FChown(fd, owner, group);
  }
  int Truncate(int fd, off_t size) override {
    const std::shared_lock pass(gate_);
    return inside_.Truncate(fd, size);
  }
  int LockExclusive(int fd) override { return inside_.LockExclusive(fd); }
  int Unlink(const std::string& path) override {
    const std::shared_lock pass(gate_);
    return inside_.Unlink(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    const std::shared_lock pass(gate_);
    return inside_.Rename(from, to);
  }
  int SyncDirectory(const std::string& path) override {
    const std::shared_lock pass(gate_);
    return inside_.SyncDirectory(path);
  }
  bool List(const std::string& path, std::vector<std::string>& names) override {
    return inside_.List(path, names);
  }
  const void* Map(int fd, std::size_t size) override { return inside_.Map(fd, size); }
  int AdviseInOrder(const void* address, std::size_t size) override {
    return inside_.AdviseInOrder(address, size);
  }
  int Unmap(const void* address, std::size_t size) override { return inside_.Unmap(address, size); }
  int StartWriteOut(int fd, off_t offset, off_t size) override {
    const std::shared_lock pass(gate_);
    return inside_.StartWriteOut(fd, offset, size);
  }
  bool DirectoryWritable(const std::string& path) override {
    return inside_.DirectoryWritable(path);
  }

 private:
  FileSystem& inside_;
  std::shared_mutex gate_;
};

}  // namespace files
