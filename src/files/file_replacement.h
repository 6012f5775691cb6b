// A data file rewritten whole: the new version goes to a temporary file created new beside it,
// takes the old file's mode and owner, is flushed to disk and then takes its name in one
// rename, and the directory is flushed. Until the rename the old file is untouched; a failure on the way
// removes the temporary file, so there is always exactly one whole file, old or new.
#pragma once

#include <cstddef>
#include <string>

#include "files/file_system.h"

namespace files {

class FileReplacement {
 public:
  // Creates `temporary_name` new (RecordFile::Create) for the new version of `target_name`.
  FileReplacement(DataDirectory& directory, std::string temporary_name, std::string target_name,
                  std::size_t record_size);
  // Not put in place: the temporary file is removed, quietly.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new version, open for writing.
  RecordFile& file() { return file_; }
  const std::string& temporary_name() const { return file_.name(); }
  const std::string& target_name() const { return target_name_; }

  // `old` is the target, open: the new file is given its mode and owner and flushed, both are
  // closed, and the new file takes the target's name; then the directory is flushed.
  void PutInPlace(RecordFile& old);
  // The rename has happened: from then on the new version is the file.
  bool renamed() const { return renamed_; }

 private:
  DataDirectory& directory_;
  std::string target_name_;
  RecordFile file_;
  bool renamed_ = false;
};

}  // namespace files
