/*
 * Copies whole screens between the console's buffer and one block of four slots, allocated at the
 * first save or restore. ImageSlot allocates nothing, so its callers need InitImageStore to have
 * run.
 */
#include "screen/image_store.h"

#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace {

// The four whole-screen slots, allocated together on first use.
struct ImageStoreState {
  std::unique_ptr<std::uint8_t[]> slots;  // 4 x 4000 bytes
  std::uint8_t* screen = nullptr;
};
ImageStoreState image_store;

}  // namespace

void InitImageStore() {
  if (image_store.slots) return;
  image_store.slots = std::make_unique<std::uint8_t[]>(4 * kImageBytes);
  // The pointer is kept until FreeImageStore, so a new console's buffer is picked up only after a
  // free.
  image_store.screen = platform::Current().console.Buffer();
}

void FreeImageStore() { image_store = ImageStoreState{}; }

bool ImageStoreReady() { return image_store.slots != nullptr; }

// Slots count from 1: slot 3 starts at byte 8000.
std::uint8_t* ImageSlot(int slot) { return image_store.slots.get() + (slot - 1) * kImageBytes; }

void SaveScreen(int slot) {
  InitImageStore();
  std::memcpy(ImageSlot(slot), image_store.screen, kImageBytes);
}

void RestoreScreen(int slot) {
  InitImageStore();
  std::memcpy(image_store.screen, ImageSlot(slot), kImageBytes);
}
