/*
 * Redraws one terminal line in place: Update builds the whole line behind a CR and writes it only
 * when it differs from drawn_, and Finish, which the destructor also calls, blanks it. The label
 * is kept as a view, so its text must outlive the bar.
 */
#include "commands/progress_bar.h"

#include <utility>

namespace commands {
namespace {

constexpr auto kQuiet = std::chrono::seconds(1);
constexpr std::size_t kWidth = 40;
constexpr std::size_t kMegabyte = 1024 * 1024;

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::string_view label, bool shown, Clock clock)
    : out_(out), label_(label), shown_(shown), clock_(std::move(clock)) {
  if (shown_) start_ = clock_();
}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(std::size_t done, std::size_t total) {
  if (!shown_ || clock_() - start_ < kQuiet) return;
  std::string line = "\r";
  line.append(label_);
  if (total > 0) {
    // 30 of 120 fills 10 of the 40 cells. Capping at kWidth keeps kWidth - filled from wrapping
    // when done passes total.
    const std::size_t filled = done >= total ? kWidth : done * kWidth / total;
    line.append(" [").append(filled, '#').append(kWidth - filled, ' ').append("] ");
    line.append(std::to_string(done >= total ? 100 : done * 100 / total)).append("%");
  } else {
    line.append(" ").append(std::to_string(done / kMegabyte)).append(" MB");
  }
  if (line == drawn_) return;
  drawn_ = std::move(line);
  out_ << drawn_ << std::flush;
}

void ProgressBar::Finish() {
  if (drawn_.empty()) return;
  out_ << '\r' << std::string(drawn_.size() - 1, ' ') << '\r' << std::flush;
  drawn_.clear();
}

}  // namespace commands
