// The least the card commands can do, measured in the same run as the programs: the parse
// (the card read from its file and every field of it split, quotes handled, on as many threads
// as the program reads with, in a working set that does not grow with the card) and the write
// (the import's final files written once, one flush each).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ParseFloor {
  double seconds = 0;
  long records = 0;  // the header too
  long values = 0;
};

// Reads the card at `path` on `threads` threads, each taking the next block of the file into a
// buffer of its own and splitting the rows that start in it with a scanner of its own. Ends the
// bench where a block's edge falls inside a quoted value (not a card of this bench).
ParseFloor ParseCard(const std::filesystem::path& path, unsigned threads);

// Each file (name, bytes) written into an emptied file of `dir` with one write and one fsync,
// then the directory's fsync; the seconds that took. The files are emptied first, untimed.
double WriteFiles(const std::filesystem::path& dir,
                  const std::vector<std::pair<std::string, std::string>>& files);

// Writes `bytes` to the file at `path`, replacing it; flushed to the disk when `flush`.
void WriteFile(const std::filesystem::path& path, std::string_view bytes, bool flush);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace bench
