// What a terminal of another size than 80 x 25 shows: one row short, the picture leaves out a
// row that holds nothing to read; smaller still, a message asks for a larger window.
#pragma once

#include <string>

#include "platform/backend.h"

namespace platform {

// The smallest terminal the screens fit on.
inline constexpr int kMinimumColumns = kScreenColumns;
inline constexpr int kMinimumRows = kScreenRows - 1;

// For a terminal of kMinimumRows rows: the buffer row to leave out. The first row from the top
// whose 80 cells are all alike (blank, or a rule drawn across) and which is not the cursor's;
// the status line, row 25, is always shown. Every screen has such a row; should one have
// none, row 1 goes (row 2 when the cursor is on row 1).
int RowToOmit(const Frame& frame);

// The bytes that clear a window of `columns` x `rows` and show, centred and wrapped at word
// boundaries, that the program needs a larger one.
std::string SizeMessage(int columns, int rows);

}  // namespace platform
