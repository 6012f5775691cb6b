// The bytes of a card a part at a time, so that a card of any size is read in a memory of a few
// parts: from memory, from a file (any part on any thread, in any order) or from a pipe (in
// order, on one thread). The card is cut at fixed points, and each part runs from the first
// line start at or after its cut to the first at or after the next one: the parts meet without
// a gap whoever reads them. A line too long to find its end nearby is cut where it stands (the
// reading joins such parts again).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/csv_reader.h"
#include "files/file_system.h"

namespace cards {

// One part's bytes and the memory they may be read into, used again for the next part.
struct CardPart {
  std::size_t index = 0;
  std::string_view bytes;
  bool last = false;  // the card ends with it
  std::optional<CsvProblem> problem;  // it could not be read
  std::vector<char> buffer;
};

class CardSource {
 public:
  // Where the parts are cut: the first is small, so that the header is read alone.
  struct Cuts {
    std::size_t first_bytes = 64 * 1024;
    std::size_t part_bytes = 256 * 1024;
  };

  // The card at `path` ("-": standard input), through the file system; problem() says why it
  // cannot be opened.
  CardSource(files::FileSystem& file_system, const std::string& path, Cuts cuts);
  // A card held in memory.
  CardSource(std::string_view text, Cuts cuts);
  ~CardSource();
  CardSource(const CardSource&) = delete;
  CardSource& operator=(const CardSource&) = delete;

  const std::optional<CsvProblem>& problem() const { return problem_; }
  // Parts may be read on any thread, in any order; otherwise in order, on the calling thread.
  bool any_order() const { return !stream_; }
  // The size when opened, for the progress; 0 where it has none, as a pipe.
  std::size_t size() const { return size_; }

  // Part `part.index`: its bytes, in memory or in its buffer.
  void Read(CardPart& part);
  // The part begins past the size the card had when opened: there is one only if the card
  // grew meanwhile.
  bool PastKnownEnd(std::size_t index) const { return !stream_ && Cut(index) >= size_ && index > 0; }

 private:
  std::size_t Cut(std::size_t index) const;
  // The bytes of the card from `at`, up to `size` of them (fewer only at the end), into `into`
  // from `into_at` on; false with the problem set when they cannot be read.
  bool ReadAt(std::size_t at, std::size_t size, std::vector<char>& into, std::size_t into_at,
              std::size_t& got, CardPart& part);
  void ReadInOrder(CardPart& part);

  files::FileSystem* file_system_ = nullptr;
  int fd_ = -1;
  bool close_ = false;
  bool stream_ = false;
  std::string_view text_;
  bool in_memory_ = false;
  std::size_t size_ = 0;
  Cuts cuts_;
  std::optional<CsvProblem> problem_;
  // A pipe: the bytes read past the last part handed out, and whether it has ended.
  std::vector<char> ahead_;
  bool ended_ = false;
};

}  // namespace cards
