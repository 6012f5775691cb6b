/*
 * Draws a progress line over itself by going back to the start of the line each time, and blanks
 * it at the end. The destructor calls Finish, so an error that unwinds past the bar wipes it too.
 */
#include "cards/progress_bar.h"

#include <string>

namespace cards {
namespace {

constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(100);
constexpr std::size_t kWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::string_view label, bool shown)
    : out_(out), label_(label), shown_(shown) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(std::size_t done, std::size_t total) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuiet || now - last_ < kEvery) return;
  last_ = now;
  drawn_ = true;
  std::string line = "\r";
  line.append(label_);
  if (total > 0) {
    // 30 of 120 gives 10 marks and 25%. Without the cap, a `done` past the total would make kWidth
    // - filled wrap round.
    const std::size_t filled = done >= total ? kWidth : done * kWidth / total;
    line.append(" [").append(filled, '#').append(kWidth - filled, ' ').append("] ");
    line.append(std::to_string(done >= total ? 100 : done * 100 / total)).append("%");
  } else {
    line.append(" ").append(std::to_string(done)).append(" bytes");
  }
  out_ << line << std::flush;
}

void ProgressBar::Finish() {
  if (!drawn_) return;
  drawn_ = false;
  // Brackets, blanks and "100%" take 8 characters beside the label and the bar, so 10 covers them.
  out_ << '\r' << std::string(label_.size() + kWidth + 10, ' ') << '\r' << std::flush;
}

}  // namespace cards
