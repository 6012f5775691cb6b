#include "files/gated_file_system.h"

#include <fcntl.h>

namespace files {

// Only an open that may make or empty a file changes anything.
int GatedFileSystem::Open(const std::string& path, int flags, int mode) {
  if ((flags & (O_CREAT | O_TRUNC)) == 0) return inside_.Open(path, flags, mode);
  const std::shared_lock pass(gate_);
  return inside_.Open(path, flags, mode);
}

}  // namespace files
