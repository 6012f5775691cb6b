// Coloured placement on the installed console: characters and texts put straight into the
// screen in given colours, bypassing ordinary output, and the colour and window settings.
#pragma once

#include <cstdint>
#include <string_view>

void PutCharAttr(std::uint8_t character, int count, int foreground, int background);
void PutCharAttrAt(int x, int y, std::uint8_t character, int count, int foreground,
                   int background);
void SetColors(int foreground, int background);
void NormalColors();
void FullWindow();
void NormalScreen();

void WriteAttr(std::string_view text, int foreground, int background);
void WriteAttrAt(int x, int y, std::string_view text, int foreground, int background);
