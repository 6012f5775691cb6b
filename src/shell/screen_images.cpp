/*
 * Reads each background file straight into its slot of the image store, which must exist by then;
 * a file is taken as one record of kImageBytes.
 */
#include "shell/screen_images.h"

#include <span>

#include "files/file_system.h"
#include "platform/platform.h"
#include "screen/image_store.h"

namespace {

void LoadImage(const char* name, int slot) {
  files::RecordFile file(platform::Current().files, name, kImageBytes);
  file.Open(files::RecordFile::Access::kRead);
  file.ReadAvailable(0, std::span<std::uint8_t>(ImageSlot(slot), kImageBytes));
  file.Close();
}

}  // namespace

void LoadScreenImages() {
  LoadImage("ppscreen.dat", kSlotPPBackground);
  LoadImage("menuscrn.dat", kSlotMenuBackground);
}
