// Lays out a data directory for handicapper and recordbook with the default files: the two
// screen images, a TKREC.DAT of 64 empty tracks and an empty dog database. A file that is
// already there (under any letter case) is left untouched.
#pragma once

#include <array>
#include <string>

namespace data_layout {

// The files a data directory holds, as the layout names them.
inline constexpr std::array<const char*, 5> kDataFileNames = {
    "DOGINFO.DAT", "DOGINDEX.DAT", "PPSCREEN.DAT", "MENUSCRN.DAT", "TKREC.DAT"};

// Creates the directory when needed; false (with a message on standard error, after the
// program's name) when a file could not be written.
bool LayOutDataDirectory(const std::string& directory, bool verbose = false,
                         const char* program = "mkdata");

}  // namespace data_layout
