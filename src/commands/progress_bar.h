// A progress bar on a terminal, drawn only once the work has taken a second, redrawn only when
// what it shows changes, and wiped when the work is done.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace commands {

class ProgressBar {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  // `shown` false: nothing is ever drawn (standard error is not a terminal). `clock` tells the
  // time; the steady clock unless a test holds it.
  ProgressBar(std::ostream& out, std::string_view label, bool shown,
              Clock clock = std::chrono::steady_clock::now);
  ~ProgressBar();

  // `done` of `total` (a total of 0 is not known: the bar shows only the megabytes done).
  void Update(std::size_t done, std::size_t total);
  // Wipes the bar if it was drawn.
  void Finish();

 private:
  std::ostream& out_;
  std::string_view label_;
  bool shown_;
  Clock clock_;
  TimePoint start_;
  std::string drawn_;  // the line on the terminal; empty: none
};

}  // namespace commands
