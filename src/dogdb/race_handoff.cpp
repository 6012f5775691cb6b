#include "dogdb/race_handoff.h"

#include <utility>

#include "race/slot_array.h"

namespace {

std::unique_ptr<RaceHandoff::Block> NewBlock() {
  auto block = std::make_unique<RaceHandoff::Block>();
  block->pairs.reserve(RaceHandoff::kBlockRaces * static_cast<std::size_t>(kDogSlots));
  block->counts.reserve(RaceHandoff::kBlockRaces);
  return block;
}

}  // namespace

RaceHandoff::RaceHandoff() : filling_(NewBlock()) {}
RaceHandoff::~RaceHandoff() = default;

bool RaceHandoff::Put(std::span<const DogEntry> dogs) {
  for (const DogEntry& dog : dogs) {
    filling_->pairs.push_back({DogIndexEntry{Text<17>(dog.Name.view()), 0}, dog});
  }
  filling_->counts.push_back(static_cast<std::uint8_t>(dogs.size()));
  return filling_->counts.size() < kBlockRaces || HandOver();
}

bool RaceHandoff::HandOver() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || under_way_ < kBlocksUnderWay; });
  if (stopped_) return false;
  full_.push_back(std::move(filling_));
  ++under_way_;
  if (empty_.empty()) {
    filling_ = NewBlock();
  } else {
    filling_ = std::move(empty_.back());
    empty_.pop_back();
  }
  changed_.notify_all();
  return true;
}

void RaceHandoff::Close() {
  const std::lock_guard lock(mutex_);
  if (!filling_->counts.empty()) {
    full_.push_back(std::move(filling_));
    ++under_way_;
    filling_ = NewBlock();
  }
  closed_ = true;
  changed_.notify_all();
}

std::unique_ptr<RaceHandoff::Block> RaceHandoff::Take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || closed_ || !full_.empty(); });
  if (stopped_ || full_.empty()) return nullptr;
  std::unique_ptr<Block> block = std::move(full_.front());
  full_.pop_front();
  return block;
}

void RaceHandoff::Return(std::unique_ptr<Block> block) {
  block->pairs.clear();
  block->counts.clear();
  const std::lock_guard lock(mutex_);
  --under_way_;
  empty_.push_back(std::move(block));
  changed_.notify_all();
}

void RaceHandoff::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}
