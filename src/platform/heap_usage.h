// Free dynamic memory for the exit statistics: a budget minus the bytes held live on the heap,
// counted exactly by the program's own global operator new / delete.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace platform {

// Bytes currently allocated through operator new and not yet deleted.
std::int64_t LiveHeapBytes();
// The budget (RLIMIT_DATA soft limit, or physical memory when that is unlimited) minus the
// live heap bytes.
std::int64_t FreeMemory();

// An allocator outside the count, for test instruments (key scripts, recordings) that must not
// show up as the program's own memory.
template <typename T>
struct UncountedAllocator {
  using value_type = T;
  UncountedAllocator() = default;
  template <typename U>
  UncountedAllocator(const UncountedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <typename U>
  bool operator==(const UncountedAllocator<U>&) const { return true; }
};

}  // namespace platform
