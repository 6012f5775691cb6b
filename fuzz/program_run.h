// What the whole-program targets share: the data directory of a run, made afresh from files
// held in memory with arbitrary bytes spliced into one of them, and the key script.
//
// The input starts with one byte choosing the file (0: none, else the n-th name in byte order),
// one byte the change (0 overwrite at the offset, 1 cut the file at the offset, 2 replace the
// whole file, 3 remove it), two bytes the offset and two the length of the bytes spliced in
// (little-endian), then those bytes. The rest is the key script: each byte an ordinary key, but
// 0 starts an extended key whose scan code is the next byte; a byte below the size of
// kScanCodes stands for the key it indexes there, so most extended keys are ones the programs
// know.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/headless_backend.h"
#include "platform/key_decoder.h"
#include "files/runtime_error.h"

namespace fuzzing {

using Bytes = std::vector<std::uint8_t>;
using Files = std::map<std::string, Bytes>;  // by name, in byte order

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Files ReadDirectory(const std::filesystem::path& directory) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// Empties `directory` and writes `files` into it.
inline void WriteDirectory(const std::filesystem::path& directory, const Files& files) {
  std::filesystem::remove_all(directory);
  std::filesystem::create_directory(directory);
  for (const auto& [name, contents] : files) {
    std::ofstream out(directory / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    FUZZ_CHECK(out.good());
  }
}

// Reads the input from the front; past its end every byte is 0.
class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> data) : data_(data) {}
  bool empty() const { return at_ == data_.size(); }
  std::uint8_t Byte() { return empty() ? 0 : data_[at_++]; }
  std::size_t Word() { return Byte() | static_cast<std::size_t>(Byte()) << 8; }
  Bytes Take(std::size_t n) {
    n = std::min(n, data_.size() - at_);
    const auto from = data_.begin() + static_cast<std::ptrdiff_t>(at_);
    at_ += n;
    return Bytes(from, from + static_cast<std::ptrdiff_t>(n));
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

inline void SpliceInput(Files& files, InputReader& input) {
  const std::size_t chosen = input.Byte() % (files.size() + 1);
  const int change = input.Byte() % 4;
  const std::size_t offset = input.Word();
  const Bytes bytes = input.Take(input.Word());
  if (chosen == 0) return;
  const auto file = std::next(files.begin(), static_cast<std::ptrdiff_t>(chosen - 1));
  Bytes& contents = file->second;
  const std::size_t at = offset % (contents.size() + 1);
  switch (change) {
    case 0:
      contents.resize(std::max(contents.size(), at + bytes.size()));
      std::copy(bytes.begin(), bytes.end(), contents.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    case 1:
      contents.resize(at);
      break;
    case 2:
      contents = bytes;
      break;
    case 3:
      files.erase(file);
      break;
  }
}

inline constexpr int kScanCodes[] = {
    platform::scan::kF1,      platform::scan::kF2,     platform::scan::kF3,
    platform::scan::kF4,      platform::scan::kF5,     platform::scan::kF6,
    platform::scan::kF7,      platform::scan::kF8,     platform::scan::kF9,
    platform::scan::kF10,     platform::scan::kHome,   platform::scan::kUp,
    platform::scan::kPgUp,    platform::scan::kLeft,   platform::scan::kRight,
    platform::scan::kEnd,     platform::scan::kDown,   platform::scan::kPgDn,
    platform::scan::kShiftF7, platform::scan::kCtrlF8, platform::scan::kCtrlF10,
    platform::scan::kAltX,    platform::scan::kUnknown};

inline void ScriptKeys(platform::HeadlessBackend& backend, InputReader& input) {
  while (!input.empty()) {
    const std::uint8_t code = input.Byte();
    if (code != 0) {
      backend.Key(code);
      continue;
    }
    const std::uint8_t scan_code = input.Byte();
    backend.Press(scan_code < std::size(kScanCodes) ? kScanCodes[scan_code] : scan_code);
  }
}

// What a run may return: 0, 1 (a data file missing), or the number of the run-time error that
// stopped it.
inline bool IsExitStatus(int status) {
  constexpr int kStatuses[] = {0,
                               1,
                               files::kErrorFileNotFound,
                               files::kErrorPathNotFound,
                               files::kErrorTooManyOpenFiles,
                               files::kErrorAccessDenied,
                               files::kErrorDiskRead,
                               files::kErrorDiskWrite,
                               files::kErrorFileNotOpen,
                               files::kErrorHardwareFailure};
  return std::find(std::begin(kStatuses), std::end(kStatuses), status) != std::end(kStatuses);
}

}  // namespace fuzzing
