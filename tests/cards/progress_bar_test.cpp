// The import's progress bar on a clock the test holds: quiet for a second, then drawn, redrawn
// only when what it shows changes, wiped at the end, and never drawn off a terminal.
#include "commands/progress_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace {

using commands::ProgressBar;
using namespace std::chrono_literals;

struct HeldClock {
  ProgressBar::TimePoint now{};
  ProgressBar::Clock Reader() {
    return [this] { return now; };
  }
};

std::string Bar(std::size_t filled, const std::string& percent) {
  std::string line = "\rImporting [";
  line.append(filled, '#').append(40 - filled, ' ').append("] ").append(percent);
  return line;
}

TEST(ProgressBar, QuietForASecondThenDrawnOnlyWhenItsFigureChangesAndWipedAtTheEnd) {
  HeldClock clock;
  std::ostringstream err;
  {
    ProgressBar bar(err, "Importing", /*shown=*/true, clock.Reader());
    for (auto at : {0ms, 500ms, 999ms}) {
      clock.now = ProgressBar::TimePoint{} + at;
      bar.Update(500, 1000);
    }
    EXPECT_EQ(err.str(), "") << "drawn within the first second";

    clock.now += 1ms;
    bar.Update(500, 1000);
    EXPECT_EQ(err.str(), Bar(20, "50%"));
    // The same figure, later and at other counts that round to it: not drawn again.
    clock.now += 5s;
    bar.Update(500, 1000);
    bar.Update(509, 1000);
    EXPECT_EQ(err.str(), Bar(20, "50%"));
    bar.Update(510, 1000);
    bar.Update(1000, 1000);
    EXPECT_EQ(err.str(), Bar(20, "50%") + Bar(20, "51%") + Bar(40, "100%"));

    err.str("");
    bar.Finish();
    std::string wiped = "\r";
    wiped.append(Bar(40, "100%").size() - 1, ' ').append("\r");
    EXPECT_EQ(err.str(), wiped);
    err.str("");
    bar.Finish();
  }
  EXPECT_EQ(err.str(), "") << "wiped twice";
}

// Standard input has no size: the megabytes read, each megabyte once.
TEST(ProgressBar, WithoutATotalTheMegabytesDone) {
  HeldClock clock;
  std::ostringstream err;
  ProgressBar bar(err, "Importing", /*shown=*/true, clock.Reader());
  clock.now += 2s;
  for (std::size_t kib = 0; kib <= 2048; kib += 64) bar.Update(kib * 1024, 0);
  EXPECT_EQ(err.str(), "\rImporting 0 MB\rImporting 1 MB\rImporting 2 MB");
}

// A work that ends within its first second leaves nothing; off a terminal nothing ever shows.
TEST(ProgressBar, NothingWithinTheFirstSecondOrOffATerminal) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "quick work on a terminal" : "not a terminal");
    HeldClock clock;
    std::ostringstream err;
    {
      ProgressBar bar(err, "Importing", terminal, clock.Reader());
      bar.Update(10, 1000);
      if (!terminal) {
        clock.now += 1h;
        bar.Update(500, 1000);
      }
      bar.Finish();
    }
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
