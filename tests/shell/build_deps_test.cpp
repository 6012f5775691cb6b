// tools/build-deps where nothing can be installed (no apt-get on the path): it names every
// missing package and the exact command that installs them, and fails.
#include <gtest/gtest.h>

#include <string>

#include "support/captured_run.h"
#include "support/temp_dir.h"

namespace {

TEST(BuildDeps, WithoutTheToolsItPrintsTheCommandThatInstallsThemAndFails) {
  testing_support::TempDir empty_path;  // no g++, cmake, make, strace, groff, apt-get or id
  const std::string script = std::string(SOURCE_TOP) + "/tools/build-deps";
  struct Case {
    const char* target;
    const char* packages;
  };
  const Case cases[] = {
      {"run", "g++ cmake make"},
      {"test", "g++ cmake make strace groff-base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto run = testing_support::RunCaptured("/bin/bash", {script, c.target},
                                                  {"PATH=" + empty_path.path().string()});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("Missing build dependencies: ") + c.packages +
                           "\nInstall them with:\n  sudo apt-get install -y " + c.packages + "\n");
  }
  // With everything there it says nothing.
  const auto present = testing_support::RunCaptured("/bin/bash", {script, "run"});
  EXPECT_EQ(present.exit_status, 0);
  EXPECT_EQ(present.err, "");
}

}  // namespace
