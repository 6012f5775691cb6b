// Whole blocks of appended record images written out on a thread of their own, in order, so
// that the copy into the system's file cache runs beside the work that makes the next ones. A
// few blocks at most are under way: the one handing them over waits (without spinning) beyond
// that. A written block's memory comes back for the blocks after it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace dogdb {

class AppendWriter {
 public:
  // Writes the bytes of the images from `first` on; throws on failure.
  using Write = std::function<void(std::size_t first, std::span<const std::uint8_t> images)>;

  static constexpr std::size_t kBlocksUnderWay = 3;

  explicit AppendWriter(Write write);
  // Stops after the block being written, without the ones still waiting.
  ~AppendWriter();
  AppendWriter(const AppendWriter&) = delete;
  AppendWriter& operator=(const AppendWriter&) = delete;

  // Hands a block over. Throws the error that stopped the writing, if any.
  void Put(std::size_t first, std::unique_ptr<std::uint8_t[]> block, std::size_t bytes);
  // A written block's memory, or nothing.
  std::unique_ptr<std::uint8_t[]> TakeWritten();
  // Waits until every block handed over is written; throws the error that stopped the writing.
  void Finish();

 private:
  struct Job {
    std::size_t first;
    std::unique_ptr<std::uint8_t[]> block;
    std::size_t bytes;
  };
  void Run();
  void ThrowFailure();

  Write write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;
  std::vector<std::unique_ptr<std::uint8_t[]>> written_;
  bool writing_ = false;  // a job taken and not yet done
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace dogdb
