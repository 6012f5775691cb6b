/*
 * Draws coloured text, cuts strings, keeps screen images and reads the printer status, all through
 * the current platform's console. Placement calls build an attribute byte for the characters they
 * put, while SetColors changes the console's text attribute. Screen images share one heap block,
 * created by the first InitImageStore, SaveScreen or RestoreScreen and released by FreeImageStore.
 * StartToolkit comes first in a run: it records the cursor shape that ShowCursor later puts back
 * and drops an old image block.
 */
#include "screen/toolkit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/platform.h"

std::uint8_t SavedCursorStart = 6;
std::uint8_t SavedCursorEnd = 7;

namespace {

platform::Console& TheConsole() { return platform::Current().console; }

// Foreground 14 on background 1 gives 14 + 16 = 30. Values are added without masks, unlike in
// SetColors.
std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(foreground + 16 * background);
}

// The four whole-screen slots, allocated together on first use.
struct ImageStoreState {
  bool ready = false;
  // Owned here and released in FreeImageStore; null while ready is false.
  std::uint8_t* slots = nullptr;  // 4 x 4000 bytes
  // The console's own buffer, borrowed and so not deleted.
  std::uint8_t* screen = nullptr;
};
ImageStoreState image_store;

constexpr std::uint8_t kHiddenBit = 0x20;

// Printer status bits.
constexpr std::uint8_t kNotBusy = 0x80;
constexpr std::uint8_t kOutOfPaper = 0x20;
constexpr std::uint8_t kSelected = 0x10;
constexpr std::uint8_t kIoError = 0x08;

}  // namespace

void StartToolkit() {
  SavedCursorStart = TheConsole().CursorStart();
  SavedCursorEnd = TheConsole().CursorEnd();
  FreeImageStore();  // a store left by a run that stopped on a run-time error
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) { TheConsole().SetCursorShape(start, end); }
// The saved start line is left alone, so hiding twice gives the same shape and ShowCursor can
// still undo it.
void HideCursor() { SetCursorShape(SavedCursorStart | kHiddenBit, SavedCursorEnd); }
void ShowCursor() { SetCursorShape(SavedCursorStart, SavedCursorEnd); }

void PutCharAttr(std::uint8_t character, int count, int foreground, int background) {
  TheConsole().PutCharAttr(character, count, Attribute(foreground, background));
}

void PutCharAttrAt(int x, int y, std::uint8_t character, int count, int foreground,
                   int background) {
  GotoXY(x, y);
  PutCharAttr(character, count, foreground, background);
}

void SetColors(int foreground, int background) {
  // Masks keep the foreground to 0..15 and the background to 0..7, leaving bit 7 for the next
  // line. SetColors(7, 0) gives 7; SetColors(30, 4) gives 14 | 64 = 78, then 206 with bit 7.
  std::uint8_t attribute = static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
  if (foreground >= 16) attribute |= 0x80;
  TheConsole().SetTextAttr(attribute);
}

void NormalColors() { SetColors(7, 0); }
void FullWindow() { Window(1, 1, 80, 25); }

void NormalScreen() {
  FullWindow();
  NormalColors();
  ClrScr();
}

// A count past the end gives the whole text, because substr stops there; zero or less gives an
// empty string.
std::string LeftStr(std::string_view text, int n) {
  if (n < 1) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightStr(std::string_view text, int n) {
  if (n < 1) return {};
  // Must come before the subtraction below, whose unsigned result would wrap for a count above the
  // length. RightStr("ABCDE", 2) passes this test and starts at 5 - 2 = 3, giving "DE".
  if (static_cast<std::size_t>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
}

// Positions count from 1. MidStr("ABCDE", 4, 9) gives "DE", and a start of 0 or less is taken as 1
// without shortening the count.
std::string MidStr(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  // A start past the end has to be caught here, since substr throws for a position beyond the
  // size.
  if (count < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

// At most 255 spaces: 300 gives 255, and a negative count gives an empty string.
std::string Spaces(std::int16_t n) {
  std::string result;
  for (int i = 0; i < n && result.size() < 255; ++i) result.push_back(' ');
  return result;
}

void WriteAttr(std::string_view text, int foreground, int background) {
  for (char c : text) {
    PutCharAttr(static_cast<std::uint8_t>(c), 1, foreground, background);
    // The column grows by one per character and the row stays the same, so no line wrap is made
    // here.
    GotoXY(WhereX() + 1, WhereY());
  }
}

void WriteAttrAt(int x, int y, std::string_view text, int foreground, int background) {
  GotoXY(x, y);
  WriteAttr(text, foreground, background);
}

void InitImageStore() {
  if (image_store.ready) return;
  // The closing parentheses zero the block, so restoring a slot that was never filled copies zero
  // bytes to the screen.
  image_store.slots = new std::uint8_t[4 * kImageBytes]();
  image_store.screen = TheConsole().Buffer();
  image_store.ready = true;
}

void FreeImageStore() {
  if (!image_store.ready) return;
  // The block goes first, because the reset on the next line loses its pointer.
  delete[] image_store.slots;
  image_store = ImageStoreState{};
}

bool ImageStoreReady() { return image_store.ready; }

// Slot 1 starts at byte 0 and slot 4 at 12000 of the 16000. Nothing checks the range.
std::uint8_t* ImageSlot(int slot) { return image_store.slots + (slot - 1) * kImageBytes; }

void SaveScreen(int slot) {
  InitImageStore();
  std::memcpy(ImageSlot(slot), image_store.screen, kImageBytes);
}

void RestoreScreen(int slot) {
  InitImageStore();
  std::memcpy(image_store.screen, ImageSlot(slot), kImageBytes);
}

void Beep() {
  Sound(800);
  Delay(15);
  NoSound();
}

bool PrinterReady() {
  const std::uint8_t status = TheConsole().PrinterStatus();
  // A status of 0x90 is ready and 0x98 is not, as its error bit is set. The paper bit is not
  // looked at here; PaperOut tests it on a fresh status read.
  return (status & kNotBusy) && (status & kSelected) && !(status & kIoError);
}

bool PaperOut() { return (TheConsole().PrinterStatus() & kOutOfPaper) != 0; }

void Window(int x1, int y1, int x2, int y2) { TheConsole().SetWindow(x1, y1, x2, y2); }
void GotoXY(int x, int y) { TheConsole().GotoXY(x, y); }
int WhereX() { return TheConsole().WhereX(); }
int WhereY() { return TheConsole().WhereY(); }
void ClrScr() { TheConsole().ClrScr(); }
void Write(std::string_view text) { TheConsole().Write(text); }
void WriteLn(std::string_view text) { TheConsole().WriteLine(text); }
int ReadKey() { return TheConsole().ReadKey(); }
bool KeyPressed() { return TheConsole().KeyPressed(); }
void WaitForKey() { TheConsole().WaitForKey(); }
std::string ReadLn() { return TheConsole().ReadLine(); }
void Sound(int hertz) { TheConsole().Sound(hertz); }
void NoSound() { TheConsole().NoSound(); }
void Delay(int milliseconds) { TheConsole().Delay(milliseconds); }
