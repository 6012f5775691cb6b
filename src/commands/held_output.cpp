#include "commands/held_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace commands {
namespace {

// Held in memory up to this, then written out to the file a piece at a time.
constexpr std::size_t kInMemory = 8 * 1024 * 1024;

// A new file in $TMPDIR (else the system's directory for them) that only this program can reach: made private and
// unique, and its name removed at once.
int TemporaryFile() {
  const char* directory = std::getenv("TMPDIR");
  std::string path = (directory != nullptr && *directory != '\0') ? directory : P_tmpdir;
  path += "/handicapper-output-XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

HeldOutput::~HeldOutput() {
  if (file_ >= 0) close(file_);
}

void HeldOutput::Append(std::string_view text) {
  memory_.append(text);
  size_ += text.size();
  if (memory_.size() >= kInMemory && !no_file_ && !Spill()) no_file_ = true;
}

bool HeldOutput::Spill() {
  if (file_ < 0) file_ = TemporaryFile();
  if (file_ < 0 || !WriteAll(file_, memory_)) return false;
  in_file_ += memory_.size();
  memory_.clear();
  return true;
}

bool HeldOutput::WriteTo(std::ostream& out, std::size_t drop) {
  std::size_t left = size_ - std::min(drop, size_);
  if (in_file_ > 0) {
    std::vector<char> piece(1024 * 1024);
    for (std::size_t at = 0; at < in_file_ && left > 0;) {
      const ssize_t n = pread(file_, piece.data(), std::min(piece.size(), in_file_ - at),
                              static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      const std::size_t got = std::min(static_cast<std::size_t>(n), left);
      out.write(piece.data(), static_cast<std::streamsize>(got));
      at += static_cast<std::size_t>(n);
      left -= got;
    }
  }
  out.write(memory_.data(), static_cast<std::streamsize>(std::min(left, memory_.size())));
  return true;
}

}  // namespace commands
