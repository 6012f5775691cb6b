// The card commands run on a data directory of their own, with their output and refusals
// caught, and the data directory's files as they stand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "commands/commands.h"
#include "base/cp437.h"
#include "files/file_system.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace cards_testing {

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

class CardDirectory {
 public:
  // Empty DOGINFO.DAT and DOGINDEX.DAT, and a TKREC.DAT of 64 empty records with SO (track
  // 47) holding 1650 feet in 30.00.
  CardDirectory() {
    Write("DOGINFO.DAT", "");
    Write("DOGINDEX.DAT", "");
    std::string tkrec(64 * 78, '\0');
    std::string record(78, '\0');
    record[0] = 12;
    record.replace(1, 12, "1650   30.00");
    tkrec.replace(46 * 78, 78, record);
    Write("TKREC.DAT", tkrec);
  }

  std::filesystem::path File(const std::string& name) const { return dir_.path() / name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    return testing_support::FileBytes(File(name));
  }
  // Every file of the directory and its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      files[entry.path().filename().string()] = testing_support::FileBytes(entry.path());
    }
    return files;
  }

  using Command = int (*)(const commands::CommandOptions&, files::FileSystem&,
                          const commands::CommandStreams&);
  Run Do(Command command, commands::CommandOptions options) const {
    options.dir = dir_.path().string();
    options.cp437_of = UnicodeToCp437;
    options.unicode_of = Cp437ToUnicode;
    std::ostringstream out, err;
    files::PosixFileSystem file_system;
    Run run;
    run.status = command(options, file_system, {out, err});
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  // The card written into the directory as card.csv and given to the command.
  Run WithCard(Command command, const std::string& card, commands::CommandOptions options = {}) const {
    Write("card.csv", card);
    options.card = File("card.csv").string();
    return Do(command, options);
  }

 private:
  testing_support::TempDir dir_;
};

}  // namespace cards_testing
