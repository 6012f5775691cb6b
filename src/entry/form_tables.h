// The tables of the entry forms' Field objects, numbered from 1 row by row, so the screens, the
// transfers between the forms and the race data, and the dog database reach a box one way. The
// screen builders create the fields and put them here; the exit destroys them. Until then every
// item is null.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

class Field;

template <std::size_t N>
class FormTable {
 public:
  static constexpr int kItems = static_cast<int>(N);

  // Item 1..N.
  Field*& operator[](int item) {
    assert(item >= 1 && item <= kItems);
    return items_[static_cast<std::size_t>(item - 1)];
  }
  Field* operator[](int item) const {
    assert(item >= 1 && item <= kItems);
    return items_[static_cast<std::size_t>(item - 1)];
  }

 private:
  std::array<Field*, N> items_{};
};

inline constexpr int kDogFormRows = 9;
inline constexpr int kDogFormColumns = 10;  // Name .. Dam
inline constexpr int kPPFormRows = 6;
inline constexpr int kPPFormColumns = 19;   // RaceDate .. TrackPosition

// The eight boxes of the race info form, in the order of RaceInfo's fields.
extern FormTable<8> RaceFields;
extern FormTable<kDogFormRows * kDogFormColumns> DogFields;
extern FormTable<kPPFormRows * kPPFormColumns> PPFields;

// The item of row `row`, column `column` (both from 1).
constexpr int DogFieldItem(int row, int column) { return (row - 1) * kDogFormColumns + column; }
constexpr int PPFieldItem(int row, int column) { return (row - 1) * kPPFormColumns + column; }
