// The console services both programs call directly, on the installed platform's console: the
// window, the cursor and its shape, ordinary output, the keyboard, the speaker and the clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key.h"

// The cursor shape found at start-up; hiding the cursor sets bit 5 of the start line.
extern std::uint8_t SavedCursorStart;
extern std::uint8_t SavedCursorEnd;

// Start-up of a run: records the cursor shape, marks the image store not ready.
void StartToolkit();

void SetCursorShape(std::uint8_t start, std::uint8_t end);
void HideCursor();  // SetCursorShape(SavedCursorStart | 32, SavedCursorEnd)
void ShowCursor();  // SetCursorShape(SavedCursorStart, SavedCursorEnd)

void Window(int x1, int y1, int x2, int y2);
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void ClrScr();
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
// One key, an extended one whole.
platform::Key ReadKey();
bool KeyPressed();
void WaitForKey();  // blocks until a key is waiting
std::string ReadLn();
void Sound(int hertz);
void NoSound();
void Delay(int milliseconds);
