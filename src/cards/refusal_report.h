// The refusals of one input file, as lines on standard error:
//   FILE:ROW: column NAME: 'VALUE': MESSAGE     a value to blame
//   FILE:ROW: MESSAGE                           a row, a race or a dog to blame
//   handicapper: FILE: MESSAGE                  the file as a whole (ROW 0)
// The first refusals in file order are shown, then one line with the number of the rest.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cards {

// The program whose errors the whole-file lines are.
inline constexpr std::string_view kProgram = "handicapper";

struct Refusal {
  long row = 0;         // the line where the record starts; 0: the whole file
  std::string column;   // empty: no column to blame
  std::string value;    // as written in the file
  std::string message;
};

class RefusalReport {
 public:
  static constexpr std::size_t kShown = 20;

  explicit RefusalReport(std::string file, std::size_t shown = kShown);

  void Add(Refusal refusal);
  // The refusals of `later`, all of which came after these, as though added here in turn.
  void Merge(const RefusalReport& later);
  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::size_t shown() const { return shown_; }

  // The shown lines, each ended by a line feed, then the line of the rest.
  void Write(std::ostream& out) const;
  // The refusals shown, in their order, for a caller that words its own lines.
  std::vector<Refusal> ShownRefusals() const;

  // One refusal's line, without its line feed; the value with its control characters escaped.
  static std::string Line(const std::string& file, const Refusal& refusal);

 private:
  struct Kept {
    std::size_t order;
    Refusal refusal;
  };

  void Keep(Kept kept);

  std::string file_;
  std::size_t shown_;
  std::size_t count_ = 0;
  std::vector<Kept> kept_;  // the first `shown_` by row, then by the order they came
};

}  // namespace cards
