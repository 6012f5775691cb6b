// The past-performance screen: the six lines of the dog CurrentDog, typed down each column or
// along each line, checked before the user pages to another dog or finishes.
#pragma once

#include <cstdint>

#include <memory>

#include "fields/objects.h"

// "POST: " and the dog's number, over the lines.
extern std::unique_ptr<Panel> PostPanel;

void BuildPostPanel();

// Returns when the user has left with PgUp, PgDn or Ctrl+F10 (then in LastKey) and every dated
// line passed its checks.
void PPScreen();

// The line of `item` and those below it move down one line (the last one is lost), and the line
// of `item` is left blank.
void InsertBlankLine(std::int16_t item);
// The lines below the line of `item` move up one line, and line 6 is left blank.
void DeleteLine(std::int16_t item);
