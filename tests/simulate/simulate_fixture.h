// handicapper run as a program on simulated races: the simulate command line, and the files of
// the directory it wrote.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/captured_run.h"
#include "support/file_bytes.h"

namespace simulate_testing {

inline testing_support::CapturedRun Handicapper(const std::vector<std::string>& arguments) {
  return testing_support::RunCaptured(HANDICAPPER_PATH, arguments);
}

inline testing_support::CapturedRun Simulate(long races, const std::filesystem::path& out,
                                             const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {"simulate", "--races", std::to_string(races), "--out",
                                        out.string()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return Handicapper(arguments);
}

// Every file of the directory and its bytes (a directory in it with what it holds); empty when
// there is no such directory.
inline std::map<std::string, std::string> FilesOf(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      for (const auto& [inner, bytes] : FilesOf(entry.path())) files[name + "/" + inner] = bytes;
      files[name + "/"] = "";
    } else {
      files[name] = testing_support::FileBytes(entry.path());
    }
  }
  return files;
}

}  // namespace simulate_testing
