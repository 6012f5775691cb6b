// The real handicapper on a pseudo-terminal: the menu is there almost at once after the program
// starts (nothing before it waits), and a program waiting at the menu uses no CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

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

TEST(Startup, TheMenuIsOnTheTerminalWithin20MillisecondsOfTheStart) {
  testing_support::TempDir data;
  ASSERT_TRUE(data_layout::LayOutDataDirectory(data.path().string()));
  // The best of a few starts: the figure is the program's, not a busy machine's.
  auto best = std::chrono::steady_clock::duration::max();
  for (int run = 0; run < 3; ++run) {
    PtyRun program(PtyRun::Setup{HANDICAPPER_PATH, {}, data.path().string()});
    ASSERT_TRUE(program.started());
    const auto started = std::chrono::steady_clock::now();  // the program is being executed
    ASSERT_TRUE(program.ReadUntil(ShowsMenu));
    best = std::min(best, std::chrono::steady_clock::now() - started);
  }
  const auto ms = std::chrono::duration<double, std::milli>(best).count();
  std::printf("start-up to the menu: %.1f ms\n", ms);
  if (kSanitized) GTEST_SKIP() << "a sanitizer build starts slowly; " << ms << " ms";
  EXPECT_LT(ms, 20.0);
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
