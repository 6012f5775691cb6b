#include "cards/card_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cards {
namespace {

// How far past a cut a line's end is looked for before the line is cut where it stands.
constexpr std::size_t kLineSearch = 1024 * 1024;
// Read past a part's end at once, where its last line most likely ends.
constexpr std::size_t kReadPast = 4 * 1024;
constexpr std::size_t kPipeRead = 64 * 1024;

CsvProblem Problem(std::string_view what) {
  return CsvProblem{0, std::string(what) + std::strerror(errno)};
}

}  // namespace

CardSource::CardSource(files::FileSystem& file_system, const std::string& path, Cuts cuts)
    : file_system_(&file_system), cuts_(cuts) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = file_system.Open(path, O_RDONLY, 0);
    close_ = fd_ >= 0;
  }
  if (fd_ < 0) {
    problem_ = Problem("cannot open: ");
    return;
  }
  struct stat status {};
  if (file_system.FStat(fd_, status) == 0 && S_ISREG(status.st_mode)) {
    size_ = static_cast<std::size_t>(status.st_size);
  } else {
    stream_ = true;
  }
}

CardSource::CardSource(std::string_view text, Cuts cuts)
    : text_(text), in_memory_(true), size_(text.size()), cuts_(cuts) {}

CardSource::~CardSource() {
  if (close_) file_system_->Close(fd_);
}

std::size_t CardSource::Cut(std::size_t index) const {
  if (index == 0) return 0;
  const std::size_t first = std::max<std::size_t>(1, std::min(cuts_.first_bytes, cuts_.part_bytes));
  return first + (index - 1) * std::max<std::size_t>(1, cuts_.part_bytes);
}

bool CardSource::ReadAt(std::size_t at, std::size_t size, std::vector<char>& into,
                        std::size_t into_at, std::size_t& got, CardPart& part) {
  if (into.size() < into_at + size) into.resize(into_at + size);
  got = 0;
  while (got < size) {
    const ssize_t n = file_system_->PRead(fd_, into.data() + into_at + got, size - got,
                                          static_cast<off_t>(at + got));
    if (n < 0) {
      part.problem = Problem("cannot read: ");
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void CardSource::Read(CardPart& part) {
  part.bytes = {};
  part.last = false;
  part.problem.reset();
  if (stream_) return ReadInOrder(part);
  const std::size_t begin = Cut(part.index);
  const std::size_t end = Cut(part.index + 1);
  // The bytes from just before the cut, where a line that ends there shows its LF.
  const std::size_t from = begin == 0 ? 0 : begin - 1;
  std::size_t have = 0;   // bytes of the card from `from` on, in hand
  bool at_end = false;    // the card ends there
  const char* bytes = nullptr;
  // Makes the bytes up to `upto` (an offset of the card) in hand, or as many as there are.
  const auto reach = [&](std::size_t upto) {
    if (at_end || from + have >= upto) return true;
    if (in_memory_) {
      have = text_.size() - std::min(from, text_.size());
      at_end = true;
      bytes = text_.data() + std::min(from, text_.size());
      return true;
    }
    const std::size_t want = std::max(upto - from - have, kReadPast);
    std::size_t got = 0;
    if (!ReadAt(from + have, want, part.buffer, have, got, part)) return false;
    have += got;
    at_end = got < want;
    bytes = part.buffer.data();
    return true;
  };
  // The first line start at or after `cut`, as every reader of the card finds it.
  const auto line_start = [&](std::size_t cut, std::size_t& start) {
    if (cut == 0) {
      start = 0;
      return true;
    }
    const std::size_t limit = cut - 1 + kLineSearch;
    std::size_t look = cut - 1;
    for (;;) {
      if (!reach(std::min(limit, look + kReadPast + 1))) return false;
      const std::size_t stop = std::min(limit, from + have);
      if (look < stop) {
        const void* lf = std::memchr(bytes + (look - from), '\n', stop - look);
        if (lf != nullptr) {
          start = from + static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) + 1;
          return true;
        }
      }
      if (at_end && stop == from + have) {
        start = from + have;
        return true;
      }
      if (stop == limit) {
        start = cut;
        return true;
      }
      look = stop;
    }
  };
  std::size_t start = 0;
  std::size_t stop = 0;
  if (!reach(end + kReadPast) || !line_start(begin, start) || !line_start(end, stop)) return;
  stop = std::max(stop, start);
  part.bytes = std::string_view(bytes + (start - from), stop - start);
  part.last = at_end && stop == from + have;
}

void CardSource::ReadInOrder(CardPart& part) {
  const std::size_t want = part.index == 0 ? std::min(cuts_.first_bytes, cuts_.part_bytes)
                                           : cuts_.part_bytes;
  const auto more = [&] {
    const std::size_t at = ahead_.size();
    ahead_.resize(at + kPipeRead);
    const ssize_t n = file_system_->Read(fd_, ahead_.data() + at, kPipeRead);
    ahead_.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) {
      part.problem = Problem("cannot read: ");
      return false;
    }
    ended_ = n == 0;
    return true;
  };
  while (!ended_ && ahead_.size() < std::max<std::size_t>(want, 1)) {
    if (!more()) return;
  }
  // The first line end at or after the part's size, looked for as far as elsewhere.
  std::size_t cut = std::min(ahead_.size(), std::max<std::size_t>(want, 1));
  std::size_t look = cut - std::min<std::size_t>(cut, 1);
  for (;;) {
    const std::size_t stop = std::min(ahead_.size(), look + kLineSearch);
    const auto lf = std::find(ahead_.begin() + static_cast<std::ptrdiff_t>(look),
                              ahead_.begin() + static_cast<std::ptrdiff_t>(stop), '\n');
    if (lf != ahead_.begin() + static_cast<std::ptrdiff_t>(stop)) {
      cut = static_cast<std::size_t>(lf - ahead_.begin()) + 1;
      break;
    }
    if (ended_ || stop - (cut - std::min<std::size_t>(cut, 1)) >= kLineSearch) {
      cut = ended_ ? ahead_.size() : stop;
      break;
    }
    look = stop;
    if (!more()) return;
  }
  // Its bytes never start the buffer, so that no part follows another directly in memory (the
  // scanner would take them as one).
  part.buffer.resize(cut + 1);
  std::copy(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(cut),
            part.buffer.begin() + 1);
  ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(cut));
  part.bytes = std::string_view(part.buffer.data() + 1, cut);
  part.last = ended_ && ahead_.empty();
}

}  // namespace cards
