// The run-time error an action stops with, for tests that expect one.
#pragma once

#include <functional>
#include <string>

#include "files/runtime_error.h"

namespace testing_support {

// The error's number (0 when the action ends normally), and its file's name into `file`.
inline int ErrorOf(const std::function<void()>& action, std::string* file = nullptr) {
  try {
    action();
  } catch (const files::RuntimeError& error) {
    if (file) *file = error.file_name();
    return error.number();
  }
  return 0;
}

}  // namespace testing_support
