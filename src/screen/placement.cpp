/*
 * Packs colour pairs into attribute bytes and hands them to the console, either with a character
 * to place or as the current text attribute. The text writers place one character at a time and
 * step the cursor themselves.
 */
#include "screen/placement.h"

#include "platform/platform.h"
#include "screen/console_calls.h"

namespace {

// White 15 on red 4 gives 15 + 64 = 79. Neither value is masked, so a foreground above 15 carries
// into the background bits.
std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(foreground + 16 * background);
}

}  // namespace

void PutCharAttr(std::uint8_t character, int count, int foreground, int background) {
  platform::Current().console.PutCharAttr(character, count, Attribute(foreground, background));
}

void PutCharAttrAt(int x, int y, std::uint8_t character, int count, int foreground,
                   int background) {
  GotoXY(x, y);
  PutCharAttr(character, count, foreground, background);
}

void SetColors(int foreground, int background) {
  // SetColors(20, 1) gives 4 | 16 = 0x14, and the next line raises it to 0x94.
  std::uint8_t attribute = static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
  if (foreground >= 16) attribute |= 0x80;
  platform::Current().console.SetTextAttr(attribute);
}

void NormalColors() { SetColors(7, 0); }
void FullWindow() { Window(1, 1, 80, 25); }

void NormalScreen() {
  FullWindow();
  NormalColors();
  ClrScr();
}

void WriteAttr(std::string_view text, int foreground, int background) {
  for (char c : text) {
    PutCharAttr(static_cast<std::uint8_t>(c), 1, foreground, background);
    GotoXY(WhereX() + 1, WhereY());
  }
}

void WriteAttrAt(int x, int y, std::string_view text, int foreground, int background) {
  GotoXY(x, y);
  WriteAttr(text, foreground, background);
}
