// What the programs say of a data directory and of a data file missing from it, so that the
// screens' closing note and the subcommands' errors read alike.
#pragma once

#include <string>
#include <string_view>

namespace files {

// The directory as the user can find it again: its full path where it resolves.
std::string ShownDirectory(const std::string& path);

// "PROGRAM: FILE is missing in DIR; lay out a data directory with: mkdata DIR", DIR as shown.
std::string MissingFileNote(std::string_view program, std::string_view file,
                            const std::string& directory);

}  // namespace files
