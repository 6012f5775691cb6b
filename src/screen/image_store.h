// The four-slot whole-screen image store: the backgrounds and what a box covers.
#pragma once

#include <cstdint>

inline constexpr int kImageBytes = 4000;
inline constexpr int kSlotPPBackground = 1;
inline constexpr int kSlotBoxes = 2;
inline constexpr int kSlotConfirm = 3;
inline constexpr int kSlotMenuBackground = 4;

void InitImageStore();
void FreeImageStore();
bool ImageStoreReady();
// The 4000 bytes of a slot (1..4); the store must be ready.
std::uint8_t* ImageSlot(int slot);
void SaveScreen(int slot);
void RestoreScreen(int slot);
