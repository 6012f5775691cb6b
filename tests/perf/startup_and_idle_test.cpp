// The real handicapper on a pseudo-terminal: the menu is there almost at once after the program
// starts (nothing before it waits), and a program waiting at the menu uses no CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data_layout/data_layout.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HANDICAPPER_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HANDICAPPER_SANITIZED 1
#endif

namespace {

using testing_support::PtyRun;
using testing_support::Terminal;

#ifdef HANDICAPPER_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// How many times a trivial program's start-up the menu may take.
constexpr double kStartupRatio = 4;

// Time on the CPU in nanoseconds as the scheduler counts it, finer than the clock ticks of
// /proc/<pid>/stat; -1 where the kernel does not keep the count.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
  long long nanoseconds = -1;
  file >> nanoseconds;
  return file ? nanoseconds : -1;
}

bool ShowsMenu(const Terminal& terminal) {
  return terminal.alternate_screen() && terminal.RowText(2).find(" Exit ") != std::string::npos;
}

// From the start of the program to `shown` on its terminal, in milliseconds.
double MillisecondsUntil(const PtyRun::Setup& setup,
                         const std::function<bool(const Terminal&)>& shown) {
  PtyRun program(setup);
  EXPECT_TRUE(program.started());
  const auto started = std::chrono::steady_clock::now();  // the program is being executed
  EXPECT_TRUE(program.ReadUntil(shown));
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Against the smallest program that starts the same terminal backend and draws one box, started
// in turn with it: the ratio says what handicapper's own start-up costs on whatever machine runs
// the test, however busy.
TEST(Startup, TheMenuIsOnTheTerminalWithinAFewTimesATrivialProgramsStart) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer build starts slowly";
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  const PtyRun::Setup handicapper{HANDICAPPER_PATH, {}, data.path().string()};
  const PtyRun::Setup trivial{PTY_PROBE_PATH, {}, data.path().string()};
  const auto box_drawn = [](const Terminal& terminal) {
    return terminal.alternate_screen() && terminal.Shows("Terminal probe");
  };
  std::vector<double> menu, box;
  for (int run = 0; run < 7; ++run) {
    menu.push_back(MillisecondsUntil(handicapper, ShowsMenu));
    box.push_back(MillisecondsUntil(trivial, box_drawn));
    if (HasFailure()) return;
  }
  const double ratio = Median(menu) / Median(box);
  std::printf("start-up to the menu: %.1f ms, to a trivial program's box: %.1f ms (medians of 7), "
              "ratio %.2f\n",
              Median(menu), Median(box), ratio);
  EXPECT_LT(ratio, kStartupRatio);
}

TEST(Idle, WaitingAtTheMenuForFiveSecondsUsesUnder20MillisecondsOfCpu) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  PtyRun program(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
  ASSERT_TRUE(program.ReadUntil(ShowsMenu));
  const auto before = program.CpuTime();
  const long long before_ns = CpuNanoseconds(program.pid());
  program.ReadFor(std::chrono::seconds(5));
  const auto used = program.CpuTime() - before;
  const long long after_ns = CpuNanoseconds(program.pid());
  std::printf("CPU time over 5 s at the menu: %lld ms (scheduler: %.3f ms)\n",
              static_cast<long long>(used.count()),
              before_ns < 0 || after_ns < 0 ? -1.0 : (after_ns - before_ns) / 1e6);
  EXPECT_LT(used, std::chrono::milliseconds(20));
  if (before_ns >= 0 && after_ns >= 0) {
    EXPECT_LT(after_ns - before_ns, 20'000'000);
  }
  int status;
  EXPECT_FALSE(program.Exited(status)) << "the program did not wait at the menu";
}

}  // namespace
