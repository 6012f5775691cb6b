#include "files/large_buffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace files {
namespace {

// Below this a buffer is not worth a mapping of its own.
constexpr std::size_t kMapFrom = 4 * 1024 * 1024;
// A large page, where a mapping begins, so that all of it can be in large pages.
constexpr std::size_t kLargePage = 2 * 1024 * 1024;

}  // namespace

LargeBuffer::LargeBuffer(std::size_t bytes) : size_(bytes) {
  if (bytes < kMapFrom) {
    data_ = new std::uint8_t[bytes]();
    return;
  }
  const std::size_t mapped = bytes + kLargePage;
  void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  // The mapping cut down to `bytes` from a large page's start.
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
  if (aligned > start) ::munmap(memory, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  data_ = reinterpret_cast<std::uint8_t*>(aligned);
  mapped_ = true;
  // Only advice: without large pages the buffer works the same.
  ::madvise(data_, bytes, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer() { Release(); }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void LargeBuffer::Release() {
  if (data_ == nullptr) return;
  if (mapped_) {
    ::munmap(data_, size_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
}

}  // namespace files
