/*
 * Words the message for an absent data file, giving the directory in resolved form both as the
 * place and as the command's argument.
 */
#include "files/missing_file.h"

#include <climits>
#include <cstdlib>

namespace files {

std::string ShownDirectory(const std::string& path) {
  char resolved[PATH_MAX];
  // A path that does not resolve, such as a directory not yet made, is shown as given.
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string MissingFileNote(std::string_view program, std::string_view file,
                            const std::string& directory) {
  const std::string shown = ShownDirectory(directory);
  return std::string(program) + ": " + std::string(file) + " is missing in " + shown +
         "; lay out a data directory with: mkdata " + shown;
}

}  // namespace files
