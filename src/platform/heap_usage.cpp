// The global operator new and delete of both programs, counting the bytes held live.
#include "platform/heap_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace platform {
namespace {

// Constant-initialized, so allocations made by other static constructors are counted properly.
// Relaxed order is enough, since the counter guards no other data.
std::atomic<std::int64_t> live_bytes{0};

// Every block carries its size and the address malloc gave, just before the caller's bytes.
struct Header {
  // The caller's size without the header room, so even a delete that is given no size subtracts
  // exactly what was added.
  std::size_t size;
  void* raw;
};
// Also the smallest alignment used, so the gap in front of the caller's bytes always has room for
// the Header.
constexpr std::size_t kHeaderRoom = 16;
static_assert(sizeof(Header) <= kHeaderRoom);

// The gap in front is one whole alignment, which keeps the caller's pointer aligned. For size 100
// and alignment 64, total is 164, rounded up to 192; the caller gets raw + 64 and the header lies
// at raw + 48. Size 0 still takes 16 bytes and yields a real pointer. On failure it returns null
// with the count untouched.
void* Allocate(std::size_t size, std::size_t alignment) {
  if (alignment < kHeaderRoom) alignment = kHeaderRoom;
  const std::size_t total = size + alignment;
  // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding.
  void* raw = alignment == kHeaderRoom
                  ? std::malloc(total)
                  : std::aligned_alloc(alignment, (total + alignment - 1) / alignment * alignment);
  if (raw == nullptr) return nullptr;
  auto* user = static_cast<unsigned char*>(raw) + alignment;
  auto* header = reinterpret_cast<Header*>(user - kHeaderRoom);
  header->size = size;
  header->raw = raw;
  live_bytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
  return user;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (void* p = Allocate(size, alignment)) return p;
    // Fetched anew each round, because a handler may install another one. It may also free memory
    // and return, which leads to a retry, or throw to end the loop.
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Release(void* user) {
  if (user == nullptr) return;
  // The header lies 16 bytes before the caller's pointer whatever the alignment, so one Release
  // serves every form of delete. It must be read before the block is freed.
  auto* header = reinterpret_cast<Header*>(static_cast<unsigned char*>(user) - kHeaderRoom);
  live_bytes.fetch_sub(static_cast<std::int64_t>(header->size), std::memory_order_relaxed);
  std::free(header->raw);
}

}  // namespace

std::int64_t LiveHeapBytes() { return live_bytes.load(std::memory_order_relaxed); }

std::int64_t FreeMemory() {
  std::int64_t budget = 0;
  rlimit limit{};
  if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    budget = static_cast<std::int64_t>(limit.rlim_cur);
  } else {
    // Also the fallback when getrlimit fails. The cast comes first so that the product is computed
    // in 64 bits.
    budget = static_cast<std::int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  }
  // Goes negative once the live bytes exceed the budget.
  return budget - LiveHeapBytes();
}

}  // namespace platform

using platform::AllocateOrThrow;  // NOLINT

// Allocate raises the 0 to its 16-byte minimum.
void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
// The new handler still runs here; whatever it throws becomes null, as an exception leaving a
// noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  try {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}

// All forms must be replaced together: the caller's pointer is not the one malloc gave, so it must
// not reach free directly.
void operator delete(void* p) noexcept { platform::Release(p); }
void operator delete[](void* p) noexcept { platform::Release(p); }
void operator delete(void* p, std::size_t) noexcept { platform::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { platform::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { platform::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { platform::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { platform::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { platform::Release(p); }
// The nothrow forms are called when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { platform::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { platform::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  platform::Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  platform::Release(p);
}
