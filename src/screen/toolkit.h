// The console primitives both programs draw with: coloured placement that bypasses ordinary
// output, string helpers, the four-slot whole-screen image store, the beep and the printer
// status. They work on the installed platform's console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The cursor shape found at start-up; hiding the cursor sets bit 5 of the start line.
extern std::uint8_t SavedCursorStart;
extern std::uint8_t SavedCursorEnd;

// Toolkit start-up: records the cursor shape, marks the image store not ready.
void StartToolkit();

void SetCursorShape(std::uint8_t start, std::uint8_t end);
void HideCursor();  // SetCursorShape(SavedCursorStart | 32, SavedCursorEnd)
void ShowCursor();  // SetCursorShape(SavedCursorStart, SavedCursorEnd)

void PutCharAttr(std::uint8_t character, int count, int foreground, int background);
void PutCharAttrAt(int x, int y, std::uint8_t character, int count, int foreground,
                   int background);
void SetColors(int foreground, int background);
void NormalColors();
void FullWindow();
void NormalScreen();

std::string LeftStr(std::string_view text, int n);
std::string RightStr(std::string_view text, int n);
std::string MidStr(std::string_view text, int start, int count);
std::string Spaces(std::int16_t n);

void WriteAttr(std::string_view text, int foreground, int background);
void WriteAttrAt(int x, int y, std::string_view text, int foreground, int background);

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

void Beep();
bool PrinterReady();
bool PaperOut();

// The console services the toolkit's callers use directly.
void Window(int x1, int y1, int x2, int y2);
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void ClrScr();
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
int ReadKey();
bool KeyPressed();
void WaitForKey();  // blocks until a key is waiting
std::string ReadLn();
void Sound(int hertz);
void NoSound();
void Delay(int milliseconds);
