// The 565-byte image of a dog, as DOGINFO.DAT holds it, from arbitrary bytes: decoding, encoding
// and decoding again gives the same dog, and the image written back is the one read, byte for
// byte, except that a length byte above its text's capacity comes back cut to the capacity.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "race/dog_entry_image.h"

namespace {

using Image = std::array<std::uint8_t, race::kDogEntryBytes>;

// The capacity of the text whose length byte is at each offset, 0 for the other bytes: an image
// of 0xFF bytes comes back with exactly its length bytes cut.
Image LengthCapacities() {
  Image ones;
  ones.fill(0xFF);
  Image written{};
  race::EncodeDogEntry(race::DecodeDogEntry(ones), written);
  Image capacities{};
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != 0xFF) capacities[i] = written[i];
  }
  // Eleven identity texts and nineteen columns of six rows: the probe found them all.
  FUZZ_CHECK(std::count_if(capacities.begin(), capacities.end(),
                           [](std::uint8_t c) { return c != 0; }) == 11 + 19 * 6);
  return capacities;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Image capacities = LengthCapacities();

  Image image{};  // a short input is padded with zeros
  std::copy_n(data, std::min(size, image.size()), image.begin());

  const race::DogEntry dog = race::DecodeDogEntry(image);
  Image written{};
  race::EncodeDogEntry(dog, written);
  FUZZ_CHECK(race::DecodeDogEntry(written) == dog);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::uint8_t expected =
        capacities[i] != 0 ? std::min(image[i], capacities[i]) : image[i];
    FUZZ_CHECK(written[i] == expected);
  }
  return 0;
}
