/*
 * Fills two image-store slots from disk, so the store has to be set up before LoadScreenImages is
 * called.
 */
#include "shell/screen_images.h"

#include <span>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "screen/image_store.h"

namespace {

void LoadImage(const char* name, int slot) {
  platform::RecordFile file(platform::Current().files, name, kImageBytes);
  file.Open(platform::RecordFile::Access::kRead);
  // Reads directly into the slot's memory, at most one image long.
  file.ReadAvailable(0, std::span<std::uint8_t>(ImageSlot(slot), kImageBytes));
  file.Close();
}

}  // namespace

void LoadScreenImages() {
  LoadImage("ppscreen.dat", kSlotPPBackground);
  LoadImage("menuscrn.dat", kSlotMenuBackground);
}
