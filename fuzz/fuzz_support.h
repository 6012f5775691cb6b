// What the fuzz targets share: a check that stops the run with the input saved, a scratch data
// directory that lives as long as the fuzzing process, and a headless machine installed on it,
// made the way the programs' own tests make one.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"

namespace fuzzing {

// Aborting is what libFuzzer reports as a crash, with the input that caused it.
[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? void() : ::fuzzing::Fail(#condition, __FILE__, __LINE__))

// A fresh directory under the system's temporary directory, removed with its files at exit.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // Replaces the file's contents.
  void Write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::perror("writing a scratch file");
      std::abort();
    }
  }

 private:
  std::filesystem::path path_;
};

// A headless console and a data directory, installed as the current platform for its lifetime.
struct HeadlessMachine {
  explicit HeadlessMachine(std::string directory) : files(file_system, std::move(directory)) {}

  platform::HeadlessBackend backend;
  platform::Console console{backend};
  files::PosixFileSystem file_system;
  files::DataDirectory files;
  platform::Platform machine{console, files};
  platform::PlatformScope scope{machine};
};

}  // namespace fuzzing
