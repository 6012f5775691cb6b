// Lays out a data directory for handicapper and recordbook with the default files: the two
// screen images, a TKREC.DAT of 64 empty tracks and an empty dog database. A file that is
// already there (under any letter case) is left untouched.
#pragma once

#include <string>

namespace data_layout {

// Creates the directory when needed; false (with a message on standard error) when a file
// could not be written.
bool LayOutDataDirectory(const std::string& directory, bool verbose = false);

}  // namespace data_layout
