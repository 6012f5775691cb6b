// The one error vocabulary of both programs: a failed file operation stops the run with a
// numbered run-time error, caught only at the top of the run.
#pragma once

#include <exception>
#include <string>

namespace files {

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorFileNotOpen = 103;
inline constexpr int kErrorInvalidNumericFormat = 106;
inline constexpr int kErrorHardwareFailure = 162;

// The text of a run-time error number ("disk write error" for 101).
const char* RuntimeErrorText(int number);

// The run-time error number of an errno from a read (EIO -> 100) or from any other operation
// (EIO on a write or a flush -> 101).
enum class Operation { kOpen, kRead, kWrite, kFlush, kRename, kDelete, kOther };
int RuntimeErrorNumber(int errno_value, Operation operation);

class RuntimeError : public std::exception {
 public:
  // `system_error` is the errno behind it, 0 when there is none (a file too short, say).
  RuntimeError(int number, std::string file_name, int system_error = 0);
  int number() const { return number_; }
  const std::string& file_name() const { return file_name_; }
  int system_error() const { return system_error_; }
  // The failure came after the change it stopped was made: a flush that could not confirm it.
  bool change_made() const { return change_made_; }
  void set_change_made() { change_made_ = true; }
  // The error of a failed system call: its number from `errno_value` and the operation.
  static RuntimeError FromErrno(int errno_value, Operation operation, std::string file_name);
  // "Runtime error 101: disk write error (DOGINDEX.DAT)"
  const char* what() const noexcept override { return report_.c_str(); }

 private:
  int number_;
  std::string file_name_;
  int system_error_;
  bool change_made_ = false;
  std::string report_;
};

}  // namespace files
