// PPSCREEN.DAT and MENUSCRN.DAT from arbitrary bytes, of any length. Loading them never fails
// while both files open, fills each image with the file's first 4000 bytes, leaves the bytes a
// short file does not reach as they were, and touches no other image slot.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "screen/image_store.h"
#include "shell/screen_images.h"

namespace {

// Each slot starts a run holding its own marker, so an untouched byte is told from a loaded one.
constexpr std::uint8_t Marker(int slot) { return static_cast<std::uint8_t>(0xA0 + slot); }

void CheckSlot(int slot, const std::vector<std::uint8_t>& file) {
  const std::uint8_t* image = ImageSlot(slot);
  const std::size_t loaded = std::min<std::size_t>(file.size(), kImageBytes);
  FUZZ_CHECK(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(loaded), image));
  FUZZ_CHECK(std::all_of(image + loaded, image + kImageBytes,
                         [slot](std::uint8_t b) { return b == Marker(slot); }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::ScratchDirectory directory;
  static fuzzing::HeadlessMachine machine(directory.str());
  static const bool store_ready = (InitImageStore(), true);
  (void)store_ready;

  FuzzedDataProvider input(data, size);
  const std::size_t pp_size = input.ConsumeIntegralInRange<std::size_t>(0, input.remaining_bytes());
  const std::vector<std::uint8_t> pp = input.ConsumeBytes<std::uint8_t>(pp_size);
  const std::vector<std::uint8_t> menu = input.ConsumeRemainingBytes<std::uint8_t>();
  directory.Write("PPSCREEN.DAT", pp);
  directory.Write("MENUSCRN.DAT", menu);

  for (int slot = 1; slot <= 4; ++slot) std::fill_n(ImageSlot(slot), kImageBytes, Marker(slot));
  LoadScreenImages();

  CheckSlot(kSlotPPBackground, pp);
  CheckSlot(kSlotMenuBackground, menu);
  CheckSlot(kSlotBoxes, {});
  CheckSlot(kSlotConfirm, {});
  return 0;
}
