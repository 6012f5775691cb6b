#include "race/dog_entry_image.h"

#include <utility>

#include "race/schema.h"

namespace race {

namespace {

// Each text starts where the one before it ends, a line's column holding its six rows, and the
// last ends with the block.
constexpr bool TextsLieEndToEnd() {
  std::size_t at = 0;
  for (const Column<DogEntry>& column : kDogIdentitySchema) {
    if (column.offset != at) return false;
    at += column.Bytes();
  }
  for (const Column<PPLine>& column : kPPLineSchema) {
    if (column.offset != at) return false;
    at += kPPRows * column.Bytes();
  }
  return at == kDogEntryBytes;
}
static_assert(TextsLieEndToEnd());

// Row k (0-based) of a line's column lies at its offset + k * the text's size.
constexpr std::size_t RowAt(const Column<PPLine>& column, std::size_t row) {
  return column.offset + row * column.Bytes();
}

// Hands every text of the dog to `visit` with its schema row and its place in the image, for
// both directions. The rows are taken one by one at compile time, so that each text's copy is
// a few moves in place rather than a call through the row's accessor.
template <std::size_t Line, typename Dog, typename Visit>
void ForEachRowOf(Dog& dog, Visit& visit) {
  constexpr const Column<PPLine>& column = kPPLineSchema[Line];
  for (std::size_t row = 0; row < kPPRows; ++row) visit(column, dog.PP[row], RowAt(column, row));
}

template <std::size_t... Identity, std::size_t... Line, typename Dog, typename Visit>
void ForEachPlaceOf(Dog& dog, Visit& visit, std::index_sequence<Identity...>,
                    std::index_sequence<Line...>) {
  (visit(kDogIdentitySchema[Identity], dog, kDogIdentitySchema[Identity].offset), ...);
  (ForEachRowOf<Line>(dog, visit), ...);
}

template <typename Dog, typename Visit>
void ForEachPlace(Dog& dog, Visit visit) {
  ForEachPlaceOf(dog, visit, std::make_index_sequence<kDogIdentitySchema.size()>{},
                 std::make_index_sequence<kPPLineSchema.size()>{});
}

}  // namespace

void EncodeDogEntry(const DogEntry& dog, std::span<std::uint8_t, kDogEntryBytes> image) {
  ForEachPlace(dog, [&](const auto& column, const auto& record, std::size_t at) {
    column.encode(record, image.subspan(at));
  });
}

DogEntry DecodeDogEntry(std::span<const std::uint8_t, kDogEntryBytes> image) {
  DogEntry dog;
  ForEachPlace(dog, [&](const auto& column, auto& record, std::size_t at) {
    column.decode(record, image.subspan(at));
  });
  return dog;
}

bool DogEntryLengthsFit(std::span<const std::uint8_t, kDogEntryBytes> image) {
  for (const Column<DogEntry>& column : kDogIdentitySchema) {
    if (image[column.offset] > column.capacity) return false;
  }
  for (const Column<PPLine>& column : kPPLineSchema) {
    for (std::size_t row = 0; row < kPPRows; ++row) {
      if (image[RowAt(column, row)] > column.capacity) return false;
    }
  }
  return true;
}

}  // namespace race
