/*
 * Creates a directory and fills it with starting files whose contents are built in memory first:
 * two painted screens, a table of blank track records and two files of no bytes.
 * LayOutDataDirectory pairs contents with names by position and hands them to WriteNew, which
 * creates the file or passes over one that exists. Failures are printed and come back as false.
 */
#include "data_layout/data_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <span>
#include <vector>

#include "data_layout/paint_images.h"
#include "files/file_system.h"

namespace data_layout {
namespace {

constexpr int kTracks = 64;
constexpr int kTrackRecordBytes = 78;
constexpr int kTrackEntryBytes = 13;
constexpr char kEmptyTrackEntry[] = "0000   00.00";

// A 78-byte record holds six 13-byte entries, each a length byte and twelve characters. Just the
// first entry is filled; the other five stay zero, so their length is 0. The record at index 2
// starts at byte 156.
std::vector<std::uint8_t> DefaultTrackRecords() {
  std::vector<std::uint8_t> bytes(kTracks * kTrackRecordBytes, 0);
  for (int track = 0; track < kTracks; ++track) {
    std::uint8_t* entry = &bytes[static_cast<std::size_t>(track * kTrackRecordBytes)];
    entry[0] = kTrackEntryBytes - 1;
    std::memcpy(entry + 1, kEmptyTrackEntry, kTrackEntryBytes - 1);
  }
  return bytes;
}

// Writes a new file; false when it could not be written. Leaves an existing file alone.
bool WriteNew(files::DataDirectory& directory, const std::string& name,
              const std::uint8_t* bytes, std::size_t size, bool verbose, const char* program) {
  if (!directory.ActualName(name).empty()) {
    if (verbose) std::printf("%s: already there, left as it is\n", name.c_str());
    return true;
  }
  const std::string path = directory.path() + "/" + name;
  // O_EXCL makes the open fail if the name has appeared since the check above, so an existing file
  // is not overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  // A write may take fewer bytes than asked, so the loop goes on from `done`. With size 0 it is
  // skipped and the file stays empty.
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(),
                   std::strerror(n < 0 ? errno : ENOSPC));
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), std::strerror(errno));
    return false;
  }
  if (verbose) std::printf("%s: written\n", name.c_str());
  return true;
}

}  // namespace


bool LayOutDataDirectory(const std::string& path, bool verbose, const char* program) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), error.message().c_str());
    return false;
  }
  files::PosixFileSystem file_system;
  files::DataDirectory directory(file_system, path);
  try {
    const auto menu = PaintMenuBackground();
    const auto pp = PaintPPBackground();
    const auto tracks = DefaultTrackRecords();
    // In the order of kDataFileNames: the dog database starts empty.
    const std::span<const std::uint8_t> contents[] = {{}, {}, pp, menu, tracks};
    // This checks the count alone: the order must be kept by hand, with the past-performance image
    // before the menu.
    static_assert(std::size(contents) == kDataFileNames.size());
    bool ok = true;
    for (std::size_t k = 0; k < kDataFileNames.size(); ++k) {
      // `&=` does not short-circuit, so the remaining files are still tried after one fails.
      ok &= WriteNew(directory, kDataFileNames[k], contents[k].data(), contents[k].size(), verbose,
                     program);
    }
    directory.Sync();
    return ok;
  } catch (const files::RuntimeError& failure) {
    std::fprintf(stderr, "%s: %s\n", program, failure.what());
    return false;
  }
}

}  // namespace data_layout
