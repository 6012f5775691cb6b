// A queue between threads with a fixed number of places: a producer that gets ahead waits
// (without spinning) for a place, a consumer waits for an item. Closing it lets the consumers
// take what is left and then stop; failing it stops both sides at once and keeps the first
// error for whoever asks. Beside it runs a return lane: items the consumer is done with come
// back for the producer to fill again, so that their memory is not asked of the system anew.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace base {

template <typename T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t places) : places_(places == 0 ? 1 : places) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Waits for a place. False, the item dropped, once the queue has failed or is closed.
  bool Push(T item) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return failure_ || closed_ || items_.size() < places_; });
    if (failure_ || closed_) return false;
    items_.push_back(std::move(item));
    lock.unlock();
    ready_.notify_one();
    return true;
  }

  // Waits for an item. Nothing once the queue has failed, or is closed and empty.
  std::optional<T> Pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return failure_ || closed_ || !items_.empty(); });
    if (failure_ || items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    lock.unlock();
    room_.notify_one();
    return item;
  }

  // No more items: the consumers take those left, then stop.
  void Close() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
  }

  // Stops both sides; the first error is kept (a null one stands for "stopped, no error").
  void Fail(std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = error ? error : std::make_exception_ptr(Stopped{});
    }
    ready_.notify_all();
    room_.notify_all();
    spare_.notify_all();
  }
  bool failed() const {
    const std::lock_guard lock(mutex_);
    return static_cast<bool>(failure_);
  }
  // Throws the error the queue failed with, if it was given one.
  void ThrowFailure() const {
    std::exception_ptr failure;
    {
      const std::lock_guard lock(mutex_);
      failure = failure_;
    }
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (const Stopped&) {
    }
  }

  // The return lane: an item spent, for the producer to fill again.
  void GiveBack(T spent) {
    {
      const std::lock_guard lock(mutex_);
      spent_.push_back(std::move(spent));
    }
    spare_.notify_one();
  }
  // A spent item, if one came back; never waits.
  std::optional<T> TakeSpare() {
    const std::lock_guard lock(mutex_);
    if (spent_.empty()) return std::nullopt;
    std::optional<T> item(std::move(spent_.back()));
    spent_.pop_back();
    return item;
  }
  // Waits for a spent item; nothing once the queue has failed.
  std::optional<T> WaitSpare() {
    std::unique_lock lock(mutex_);
    spare_.wait(lock, [this] { return failure_ || !spent_.empty(); });
    if (spent_.empty()) return std::nullopt;
    std::optional<T> item(std::move(spent_.back()));
    spent_.pop_back();
    return item;
  }

 private:
  struct Stopped {};

  const std::size_t places_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;  // an item, or the end
  std::condition_variable room_;   // a place, or the end
  std::condition_variable spare_;  // a spent item, or the failure
  std::deque<T> items_;
  std::vector<T> spent_;
  bool closed_ = false;
  std::exception_ptr failure_;
};

}  // namespace base
