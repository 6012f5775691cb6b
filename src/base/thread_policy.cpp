/*
 * Settles on the first usable count out of an environment override, the CPU set and the hardware's
 * own figure.
 */
#include "base/thread_policy.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace base {

unsigned ThreadBudget() {
  if (const char* forced = std::getenv("HANDICAPPER_THREADS")) {
    char* end = nullptr;
    const unsigned long threads = std::strtoul(forced, &end, 10);
    // "8x", an empty text, "0" and "2000" all fail here and fall through to the CPU set.
    if (end != forced && *end == '\0' && threads >= 1 && threads <= 1024) {
      return static_cast<unsigned>(threads);
    }
  }
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace base
