/*
 * Runs the given write function on a single background thread, one block at a time in the order
 * handed over. Put queues a job, Run writes it with the mutex released, and TakeWritten gives its
 * memory back. Both sides share one condition variable, so each waiter rechecks its own condition.
 */
#include "dogdb/append_writer.h"

#include <utility>

namespace dogdb {

AppendWriter::AppendWriter(Write write) : write_(std::move(write)), thread_([this] { Run(); }) {}

AppendWriter::~AppendWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void AppendWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopped_ || !waiting_.empty(); });
    // Tested before the queue, so a failed write also drops the jobs still waiting.
    if (stopped_) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      write_(job.first, std::span<const std::uint8_t>(job.block.get(), job.bytes));
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    if (failure) {
      failure_ = failure;
      stopped_ = true;
    }
    written_.push_back(std::move(job.block));
    changed_.notify_all();
  }
}

void AppendWriter::ThrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void AppendWriter::Put(std::size_t first, std::unique_ptr<std::uint8_t[]> block,
                       std::size_t bytes) {
  std::unique_lock lock(mutex_);
  // The block being written has left waiting_, so four can be held: three queued and one in Run.
  changed_.wait(lock, [this] { return stopped_ || waiting_.size() < kBlocksUnderWay; });
  ThrowFailure();
  waiting_.push_back({first, std::move(block), bytes});
  changed_.notify_all();
}

std::unique_ptr<std::uint8_t[]> AppendWriter::TakeWritten() {
  const std::lock_guard lock(mutex_);
  if (written_.empty()) return nullptr;
  std::unique_ptr<std::uint8_t[]> block = std::move(written_.back());
  written_.pop_back();
  return block;
}

void AppendWriter::Finish() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the last job may still be in write_.
  changed_.wait(lock, [this] { return stopped_ || (waiting_.empty() && !writing_); });
  ThrowFailure();
}

}  // namespace dogdb
