/*
 * Turns errno values into numbered run-time errors and builds the exception that carries them.
 * FromErrno gets the number from RuntimeErrorNumber, and the constructor takes the words from
 * RuntimeErrorText, so that what() only hands out a finished string. Both switches end in the
 * hardware failure, so an unlisted value still has a number and a text.
 */
#include "files/runtime_error.h"

#include <cerrno>

namespace files {

const char* RuntimeErrorText(int number) {
  switch (number) {
    case kErrorFileNotFound: return "file not found";
    case kErrorPathNotFound: return "path not found";
    case kErrorTooManyOpenFiles: return "too many open files";
    case kErrorAccessDenied: return "file access denied";
    case kErrorDiskRead: return "disk read error";
    case kErrorDiskWrite: return "disk write error";
    case kErrorFileNotOpen: return "file not open";
    case kErrorInvalidNumericFormat: return "invalid numeric format";
    default: return "hardware failure";
  }
}

int RuntimeErrorNumber(int errno_value, Operation operation) {
  switch (errno_value) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kErrorPathNotFound;
    case EMFILE: case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return kErrorAccessDenied;
    case ENOSPC: case EDQUOT: case EFBIG: return kErrorDiskWrite;
    case EBADF: return kErrorFileNotOpen;
    // The one errno whose number depends on the operation: a failed rename, for instance, gives
    // 162.
    case EIO:
      if (operation == Operation::kRead) return kErrorDiskRead;
      if (operation == Operation::kWrite || operation == Operation::kFlush) return kErrorDiskWrite;
      return kErrorHardwareFailure;
    default: return kErrorHardwareFailure;
  }
}

// The report reads the member file_name_, since the parameter has been moved from by then; this
// needs file_name_ declared before report_ in the class.
RuntimeError::RuntimeError(int number, std::string file_name, int system_error)
    : number_(number),
      file_name_(std::move(file_name)),
      system_error_(system_error),
      report_("Runtime error " + std::to_string(number) + ": " + RuntimeErrorText(number) + " (" +
              file_name_ + ")") {}

RuntimeError RuntimeError::FromErrno(int errno_value, Operation operation, std::string file_name) {
  return RuntimeError(RuntimeErrorNumber(errno_value, operation), std::move(file_name), errno_value);
}

}  // namespace files
