#include "card_floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "cards/csv_scanner.h"
#include "command_runs.h"

namespace bench {
namespace {

// Each thread reads its blocks into one buffer of its own, used again for each: the floor
// holds a fixed working set, whatever the card's size. A block's rows are those whose line
// starts in it; the bytes after it, up to the end of its last line, are read with it.
constexpr std::size_t kBlockBytes = 1 << 20;
constexpr std::size_t kLineSlack = 16 * 1024;

}  // namespace

ParseFloor ParseCard(const std::filesystem::path& path, unsigned threads) {
  threads = std::max(threads, 1u);
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  Check(fd >= 0 && ::fstat(fd, &status) == 0, "opening " + path.string());
  const auto size = static_cast<std::size_t>(status.st_size);
  const std::size_t blocks = (size + kBlockBytes - 1) / kBlockBytes;
  std::atomic<std::size_t> next = 0;
  std::atomic<long> records = 0, values = 0;
  std::atomic<bool> failed = false;
  const auto read_blocks = [&] {
    const std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(kBlockBytes + kLineSlack + 1);
    long own_records = 0, own_values = 0;
    for (std::size_t block; (block = next++) < blocks && !failed;) {
      // From the byte before the block, to see whether a line ends there.
      const std::size_t from = block == 0 ? 0 : block * kBlockBytes - 1;
      const bool last = block + 1 == blocks;
      const std::size_t to = std::min(size, (block + 1) * kBlockBytes + kLineSlack);
      std::size_t got = 0;
      while (from + got < to) {
        const ssize_t n =
            ::pread(fd, buffer.get() + got, to - from - got, static_cast<off_t>(from + got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      const std::string_view bytes(buffer.get(), got);
      // npos + 1 is 0: a line longer than the slack.
      const std::size_t begin = block == 0 ? 0 : bytes.find('\n') + 1;
      const std::size_t end =
          last ? got : bytes.find('\n', (block + 1) * kBlockBytes - 1 - from) + 1;
      if (got != to - from || (block > 0 && begin == 0) || end == 0 || begin > end) {
        failed = true;
        break;
      }
      cards::CsvScanner scanner(
          [&](const cards::CsvRecord& record) {
            ++own_records;
            own_values += static_cast<long>(record.values.size());
            return true;
          },
          cards::CsvLimits{}, block > 0);
      scanner.Feed(bytes.substr(begin, end - begin));
      // A quoted line break across the block's end would have been split as two rows.
      if (last ? scanner.Finish().has_value() : !scanner.BetweenRecords()) failed = true;
    }
    records += own_records;
    values += own_values;
  };
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(read_blocks);
  read_blocks();
  for (std::thread& thread : others) thread.join();
  ::close(fd);
  Check(!failed, "splitting " + path.string() + " in blocks");
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), records,
          values};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes, bool flush) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  Check(fd >= 0, "open " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    Check(n > 0, "write " + path.string());
    done += static_cast<std::size_t>(n);
  }
  if (flush) Check(::fsync(fd) == 0, "fsync " + path.string());
  Check(::close(fd) == 0, "close " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double WriteFiles(const std::filesystem::path& dir,
                  const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) WriteFile(dir / name, "", false);
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes, true);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0, "fsync " + dir.string());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
