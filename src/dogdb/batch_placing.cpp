/*
 * Copies each numbered dog's image into one of two stores: appended_ for new records still held,
 * overwritten_ for the others. Place fills them block by block and, if hand_on_ is set, releases
 * whole appended blocks; Plan then puts the overwritten records in ascending order. A record met
 * again reuses its image, so the last copy wins.
 */
#include "dogdb/batch_placing.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace dogdb {

RecordImages::Image BatchPlacing::ImageOf(std::int64_t record) {
  const auto at = static_cast<std::size_t>(record - stored_);
  // With stored_ 100 and 8 images released, record 105 (at 5) goes to overwritten_, while 108 is
  // still in appended_.
  if (record >= stored_ && at >= appended_.released()) {
    return at == appended_.size() ? appended_.Add() : appended_.At(at);
  }
  if (overwritten_place_.size() <= static_cast<std::size_t>(record)) {
    // At least doubles, so rising record numbers seldom resize; the new elements are 0, no image
    // yet.
    overwritten_place_.resize(
        std::max(static_cast<std::size_t>(record) + 1, 2 * overwritten_place_.size()));
  }
  std::uint32_t& place = overwritten_place_[static_cast<std::size_t>(record)];
  if (place != 0) return overwritten_.At(place - 1);
  overwritten_record_.push_back(static_cast<std::int32_t>(record));
  place = static_cast<std::uint32_t>(overwritten_.size() + 1);
  return overwritten_.Add();
}

// New records were numbered in card order, so each is the next appended image.
void BatchPlacing::Place(const PreparedRaces& block, const Release& release) {
  for (std::size_t i = 0; i < block.dogs(); ++i) {
    const PreparedRaces::Image image = block.image(i);
    std::memcpy(ImageOf(block.record(i)).data(), image.data(), race::kDogEntryBytes);
  }
  if (!hand_on_) return;
  appended_.ReleaseWholeBlocks(
      [&](std::size_t first, std::unique_ptr<std::uint8_t[]> memory, std::size_t bytes) {
        release(AppendBlock{first, std::move(memory), bytes});
      });
}

void BatchPlacing::Plan(SavePlan& plan) {
  // Positions are sorted and the images stay put: records met as 40, 7 give order_ 1, 0 and
  // records_ 7, 40.
  order_.resize(overwritten_.size());
  std::iota(order_.begin(), order_.end(), 0);
  std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return overwritten_record_[a] < overwritten_record_[b];
  });
  records_.resize(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) records_[i] = overwritten_record_[order_[i]];
  plan.overwritten = records_;
  plan.overwritten_image = [this](std::size_t i) { return RecordImage(overwritten_.At(order_[i])); };
  plan.held_appends = [this, stored = plan.stored](const SavePlan::WriteRun& write) {
    appended_.ForEachHeldRun([&](std::size_t first, std::span<const std::uint8_t> images) {
      write(stored + static_cast<std::int64_t>(first), images);
    });
  };
}

}  // namespace dogdb
