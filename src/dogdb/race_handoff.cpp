/*
 * Passes blocks of races between threads through a queue and takes them back for reuse. Put queues
 * a filled block and gives an empty one in exchange, Take removes the oldest, and Return lowers
 * the count of races under way that holds Put back. One mutex guards the shared state.
 */
#include "dogdb/race_handoff.h"

#include <utility>

namespace dogdb {

RaceHandoff::RaceHandoff() = default;
RaceHandoff::~RaceHandoff() = default;

std::unique_ptr<PreparedRaces> RaceHandoff::Put(std::unique_ptr<PreparedRaces> races) {
  std::unique_lock lock(mutex_);
  if (races->races() == 0) return races;
  if (!HandOver(lock, std::move(races))) return nullptr;
  return EmptyBlock();
}

bool RaceHandoff::HandOver(std::unique_lock<std::mutex>& lock,
                           std::unique_ptr<PreparedRaces> block) {
  const std::size_t races = block->races();
  // A block larger than the bound still goes, alone.
  changed_.wait(lock, [&] {
    return stopped_ || races_under_way_ == 0 || races_under_way_ + races <= kRacesUnderWay;
  });
  if (stopped_) return false;
  races_under_way_ += races;
  full_.push_back(std::move(block));
  // Put and Take wait on the same condition variable, so waking just one thread could wake the
  // wrong kind.
  changed_.notify_all();
  return true;
}

std::unique_ptr<PreparedRaces> RaceHandoff::EmptyBlock() {
  if (empty_.empty()) return std::make_unique<PreparedRaces>();
  std::unique_ptr<PreparedRaces> block = std::move(empty_.back());
  empty_.pop_back();
  return block;
}

void RaceHandoff::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::unique_ptr<PreparedRaces> RaceHandoff::Take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || closed_ || !full_.empty(); });
  // After Close the blocks still queued are handed out first; after Stop they are not.
  if (stopped_ || full_.empty()) return nullptr;
  std::unique_ptr<PreparedRaces> block = std::move(full_.front());
  full_.pop_front();
  return block;
}

void RaceHandoff::Return(std::unique_ptr<PreparedRaces> block) {
  // Read before Clear, which sets it to 0.
  const std::size_t races = block->races();
  block->Clear();
  const std::lock_guard lock(mutex_);
  races_under_way_ -= races;
  empty_.push_back(std::move(block));
  changed_.notify_all();
}

void RaceHandoff::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

}  // namespace dogdb
