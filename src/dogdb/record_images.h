// Record images made one after another, in blocks that never move once made, so that an image
// can be rewritten in place and the blocks written out whole. The blocks before the last may
// be released once written, and their memory serves the images that follow. The bytes of an
// image are only what is put into it: nothing is cleared first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "race/dog_entry_image.h"

namespace dogdb {

class RecordImages {
 public:
  using Image = std::span<std::uint8_t, race::kDogEntryBytes>;

  // Images in a block: 4.6 MB, written in one piece.
  static constexpr std::size_t kBlockImages = 8192;

  // A new image, after all the others; its bytes are to be filled.
  Image Add() {
    if (size_ % kBlockImages == 0) {
      if (spare_.empty()) {
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes));
      } else {
        blocks_.push_back(std::move(spare_.back()));
        spare_.pop_back();
      }
    }
    return At(size_++);
  }
  // An image not released.
  Image At(std::size_t image) const {
    return Image(blocks_[image / kBlockImages - first_block_].get() +
                     image % kBlockImages * race::kDogEntryBytes,
                 race::kDogEntryBytes);
  }
  std::size_t size() const { return size_; }
  // The images before this one were released.
  std::size_t released() const { return first_block_ * kBlockImages; }

  // Hands every whole block still held to `give` (its first image, its memory and its size in
  // bytes), and so releases it.
  template <typename Give>
  void ReleaseWholeBlocks(Give give) {
    while ((first_block_ + 1) * kBlockImages <= size_) {
      std::unique_ptr<std::uint8_t[]> block = std::move(blocks_.front());
      blocks_.pop_front();
      ++first_block_;
      give((first_block_ - 1) * kBlockImages, std::move(block), kBlockBytes);
    }
  }
  // A released block's memory, for the images to come.
  void Recycle(std::unique_ptr<std::uint8_t[]> block) { spare_.push_back(std::move(block)); }

  // Hands the images still held to `write`, a block's worth (or what there is of the last) at
  // a time.
  template <typename Write>
  void ForEachHeldRun(Write write) const {
    for (std::size_t first = released(); first < size_; first += kBlockImages) {
      const std::size_t count = std::min(kBlockImages, size_ - first);
      write(first, std::span<const std::uint8_t>(blocks_[first / kBlockImages - first_block_].get(),
                                                 count * race::kDogEntryBytes));
    }
  }

 private:
  static constexpr std::size_t kBlockBytes = kBlockImages * race::kDogEntryBytes;

  std::deque<std::unique_ptr<std::uint8_t[]>> blocks_;  // from block first_block_ on
  std::vector<std::unique_ptr<std::uint8_t[]>> spare_;
  std::size_t first_block_ = 0;
  std::size_t size_ = 0;
};

}  // namespace dogdb
