// HANDICAPPER_THREADS is the most threads a subcommand runs for its work, counting every
// stage: predict and import of a card of some megabytes under HANDICAPPER_THREADS=2, their
// threads counted from /proc while they run. Beside the workers every subcommand has its first
// thread and the one that watches for ending signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cards_fixture.h"
#include "support/race_card.h"
#include "support/race_script.h"

extern char** environ;

namespace {

using cards_testing::CardDirectory;

// The threads of the running process `pid`, from /proc; 0 once it is gone.
int ThreadsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return 0;
}

struct Counted {
  int status = -1;
  int most_threads = 0;
};

// Runs handicapper with the arguments and HANDICAPPER_THREADS=`threads`, its output thrown
// away, looking at its thread count every fraction of a millisecond until it ends.
Counted RunCounting(std::vector<std::string> arguments, int threads) {
  std::vector<std::string> environment = {"HANDICAPPER_THREADS=" + std::to_string(threads)};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("HANDICAPPER_THREADS=", 0) != 0) environment.emplace_back(*e);
  }
  arguments.insert(arguments.begin(), HANDICAPPER_PATH);
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Counted counted;
  EXPECT_EQ(posix_spawn(&pid, HANDICAPPER_PATH, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  for (;;) {
    counted.most_threads = std::max(counted.most_threads, ThreadsOf(pid));
    if (waitpid(pid, &counted.status, WNOHANG) == pid) return counted;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(ThreadBudget, PredictAndImportRunAtMostTheThreadsGiven) {
  const CardDirectory dir;
  // Some 7 MB: long enough a run that its threads are seen, even without the sanitizers.
  std::vector<testing_support::TypedRace> races(10000, testing_support::SampleRace());
  dir.Write("card.csv", testing_support::CardOf(races));
  for (const char* command : {"predict", "import"}) {
    SCOPED_TRACE(command);
    const Counted run =
        RunCounting({command, dir.File("card.csv").string(), "--dir", dir.File("").string()}, 2);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    // The first thread, the signals' and two workers at most; and a worker was seen.
    EXPECT_LE(run.most_threads, 4);
    EXPECT_GE(run.most_threads, 3);
  }
}

}  // namespace
