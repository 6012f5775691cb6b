/*
 * Passes the toolkit's screen, keyboard, speaker and timing calls to the console of the current
 * platform. StartToolkit has to run before the cursor is first hidden, so that the saved pair
 * holds the visible shape; until it has run, HideCursor and ShowCursor work from the initial
 * values 6 and 7.
 */
#include "screen/console_calls.h"

#include "platform/platform.h"
#include "screen/image_store.h"

std::uint8_t SavedCursorStart = 6;
std::uint8_t SavedCursorEnd = 7;

namespace {

// Looked up again on each call, so no reference to an earlier platform's console is kept here.
platform::Console& TheConsole() { return platform::Current().console; }

constexpr std::uint8_t kHiddenBit = 0x20;

}  // namespace

void StartToolkit() {
  SavedCursorStart = TheConsole().CursorStart();
  SavedCursorEnd = TheConsole().CursorEnd();
  FreeImageStore();  // a store left by a run that stopped on a run-time error
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) { TheConsole().SetCursorShape(start, end); }
// The bit goes into the argument alone: a saved start of 6 is sent as 38 and stays 6 for
// ShowCursor.
void HideCursor() { SetCursorShape(SavedCursorStart | kHiddenBit, SavedCursorEnd); }
void ShowCursor() { SetCursorShape(SavedCursorStart, SavedCursorEnd); }

void Window(int x1, int y1, int x2, int y2) { TheConsole().SetWindow(x1, y1, x2, y2); }
void GotoXY(int x, int y) { TheConsole().GotoXY(x, y); }
int WhereX() { return TheConsole().WhereX(); }
int WhereY() { return TheConsole().WhereY(); }
void ClrScr() { TheConsole().ClrScr(); }
void Write(std::string_view text) { TheConsole().Write(text); }
void WriteLn(std::string_view text) { TheConsole().WriteLine(text); }
platform::Key ReadKey() { return TheConsole().ReadKey(); }
bool KeyPressed() { return TheConsole().KeyPressed(); }
void WaitForKey() { TheConsole().WaitForKey(); }
std::string ReadLn() { return TheConsole().ReadLine(); }
void Sound(int hertz) { TheConsole().Sound(hertz); }
void NoSound() { TheConsole().NoSound(); }
void Delay(int milliseconds) { TheConsole().Delay(milliseconds); }
