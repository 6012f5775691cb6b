// A progress bar on a terminal, drawn only once the work has taken a second, redrawn at most
// ten times a second, and wiped when the work is done.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string_view>

namespace cards {

class ProgressBar {
 public:
  // `shown` false: nothing is ever drawn (standard error is not a terminal).
  ProgressBar(std::ostream& out, std::string_view label, bool shown);
  ~ProgressBar();

  // `done` of `total` (a total of 0 is not known: the bar shows only the count).
  void Update(std::size_t done, std::size_t total);
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  std::string_view label_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

}  // namespace cards
