// A fixed array numbered from 1, as the screens and the rating number their items: the dog
// slots 1..9, the ranking's places, and the boxes of a form row by row.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace race {

inline constexpr int kDogSlots = 9;

template <typename Item, std::size_t N = kDogSlots>
class SlotArray {
 public:
  static constexpr int kItems = static_cast<int>(N);

  // Item 1..N.
  Item& operator[](int item) {
    assert(item >= 1 && item <= kItems);
    return items_[static_cast<std::size_t>(item - 1)];
  }
  const Item& operator[](int item) const {
    assert(item >= 1 && item <= kItems);
    return items_[static_cast<std::size_t>(item - 1)];
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  bool operator==(const SlotArray&) const = default;

 private:
  std::array<Item, N> items_{};
};

}  // namespace race
