#include "files/file_replacement.h"

#include <utility>

#include "files/runtime_error.h"

namespace files {

FileReplacement::FileReplacement(DataDirectory& directory, std::string temporary_name,
                                 std::string target_name, std::size_t record_size)
    : directory_(directory),
      target_name_(std::move(target_name)),
      file_(directory, std::move(temporary_name), record_size) {
  file_.Create();
}

// After a failure nothing may be left to look like a second copy of the file. A file already
// gone, or one that cannot be removed, changes neither.
FileReplacement::~FileReplacement() {
  if (renamed_) return;
  try {
    file_.Close();
  } catch (const RuntimeError&) {
  }
  try {
    if (!directory_.ActualName(file_.name()).empty()) directory_.Delete(file_.name());
  } catch (const RuntimeError&) {
  }
}

// The mode and owner before the flush, so that they reach the disk with the data.
void FileReplacement::PutInPlace(RecordFile& old) {
  file_.KeepModeAndOwnerOf(old);
  file_.Flush();
  file_.Close();
  old.Close();
  directory_.Rename(file_.name(), target_name_);
  renamed_ = true;
  directory_.Sync();
}

}  // namespace files
