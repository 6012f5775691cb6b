#include "shell/failed_save.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "entry/run_state.h"
#include "screen/boxes.h"

namespace {

constexpr const char* kAnyKey = "ANY KEY to continue...";

// The cause in the user's words: what the system said where it says more than the error's
// number, else the number's meaning. A short read without a system error is a file shorter
// than its index or its layout says.
std::string_view Cause(const files::RuntimeError& error) {
  switch (error.system_error()) {
    case ENOSPC: case EDQUOT: return "disk full.";
    case EFBIG: return "file too large.";
    case EROFS: return "read-only disk.";
    case EACCES: case EPERM: return "access denied.";
    case EISDIR: return "a directory.";
    case ELOOP: return "a link.";
    case EEXIST: return "in the way.";
    case ENOENT: return "missing.";
    case EMFILE: case ENFILE: return "too many open files.";
    default: break;
  }
  switch (error.number()) {
    case files::kErrorDiskRead: return error.system_error() == 0 ? "damaged." : "read error.";
    case files::kErrorDiskWrite: return "write error.";
    case files::kErrorAccessDenied: return "access denied.";
    case files::kErrorFileNotFound: return "missing.";
    default: return "disk error.";
  }
}

// A file's own name, or the directory when the error is about the directory.
std::string Subject(const std::string& file_name) {
  if (file_name.empty() || file_name == "." || file_name.find('/') != std::string::npos) {
    return "DATA DIRECTORY";
  }
  std::string name = file_name;
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return name;
}

}  // namespace

std::array<std::string, 3> SaveFailureLines(const files::RuntimeError& error) {
  const std::string subject = Subject(error.file_name());
  const std::string cause(Cause(error));
  const auto fits = [](const std::string& line) { return line.size() <= kBoxLineLimit; };
  const std::string together = subject + ": " + cause;
  if (fits(together)) return {"Save failed.", together, kAnyKey};
  const std::string named = "Save failed: " + subject;
  if (fits(named)) return {named, cause, kAnyKey};
  // No data file's name is this long; the prompt gives way to the cause.
  return {"Save failed.", subject, cause};
}

bool SaveOrAlert(const std::function<void()>& save) {
  try {
    save();
    return true;
  } catch (const files::RuntimeError& error) {
    std::array<std::string, 3> lines = SaveFailureLines(error);
    if (error.change_made()) {
      // The race is saved; only the disk's confirmation is missing (always of the directory,
      // whose line fits beside its cause).
      lines[0] = "Saved; disk did not confirm.";
      AlertBox(lines[0], lines[1], lines[2]);
      return true;
    }
    TheRunFlags.DataSaved = false;
    AlertBox(lines[0], lines[1], lines[2]);
    return false;
  }
}
