// Zeroed memory for a large table touched all over (a hash table of many names): taken from
// the system whole, in large pages where it can give them, so that the zeroing is the
// system's and a lookup seldom misses the address cache. Small sizes come from the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace files {

class LargeBuffer {
 public:
  LargeBuffer() = default;
  // `bytes` zero bytes; throws std::bad_alloc when there is no memory.
  explicit LargeBuffer(std::size_t bytes);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace files
