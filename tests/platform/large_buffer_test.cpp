#include "files/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Below and above the size that takes a mapping of its own: zeroed, writable to its last byte,
// and moved without a second release.
TEST(LargeBuffer, IsZeroedWritableAndMovable) {
  for (const std::size_t bytes : {std::size_t{1000}, std::size_t{9 * 1024 * 1024 + 3}}) {
    files::LargeBuffer buffer(bytes);
    ASSERT_EQ(buffer.size(), bytes);
    EXPECT_TRUE(std::all_of(buffer.data(), buffer.data() + bytes, [](auto b) { return b == 0; }));
    buffer.data()[0] = 1;
    buffer.data()[bytes - 1] = 2;
    files::LargeBuffer moved(std::move(buffer));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(moved.data()[bytes - 1], 2);
    files::LargeBuffer other(16);
    other = std::move(moved);
    EXPECT_EQ(other.data()[0], 1);
    EXPECT_EQ(other.size(), bytes);
  }
}

}  // namespace
