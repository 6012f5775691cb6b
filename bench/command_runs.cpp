#include "command_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace bench {
namespace {

constexpr std::string_view kMeasureFlag = "--measure-command";

// Starts `argv` with standard output and error as given, and waits for it.
int SpawnAndWait(char* const* argv, const char* out, const char* err, struct rusage& usage) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != nullptr) posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY, 0);
  if (err != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 2, err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  Check(spawned == 0, std::string("starting ") + argv[0]);
  int status = 0;
  Check(wait4(child, &status, 0, &usage) == child, std::string("waiting for ") + argv[0]);
  return status;
}

}  // namespace

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "cards_bench: %s failed\n", what.c_str());
  std::exit(1);
}

// A child's largest resident set counts the memory of the process it was started from until it
// starts its program, so the bench, which holds much, starts each program through a small
// process of its own: itself again, started anew (`kMeasureFlag RESULT PROGRAM ARGUMENTS...`),
// which runs the program and writes its status, seconds and peak into RESULT.
int MeasureCommand(int argc, char** argv) {
  if (argc < 4 || argv[1] != kMeasureFlag) return -1;
  struct rusage usage {};
  const auto start = std::chrono::steady_clock::now();
  const int status = SpawnAndWait(argv + 3, nullptr, nullptr, usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ofstream(argv[2]) << (WIFEXITED(status) ? WEXITSTATUS(status) : 128) << ' ' << seconds << ' '
                         << usage.ru_maxrss << '\n';
  return 0;
}

CommandRun RunCommand(const std::vector<std::string>& arguments, const std::string& log) {
  const std::string result = log + ".result";
  std::vector<std::string> launched = {"/proc/self/exe", std::string(kMeasureFlag), result};
  launched.insert(launched.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : launched) argv.push_back(argument.data());
  argv.push_back(nullptr);
  struct rusage usage {};
  const int launcher = SpawnAndWait(argv.data(), "/dev/null", log.c_str(), usage);
  int status = -1;
  CommandRun run;
  long peak_kib = 0;
  std::ifstream(result) >> status >> run.seconds >> peak_kib;
  Check(WIFEXITED(launcher) && WEXITSTATUS(launcher) == 0 && status == 0,
        arguments[0] + " " + arguments[1] + " (see " + log + ")");
  run.peak_bytes = static_cast<std::size_t>(peak_kib) * 1024;
  return run;
}

}  // namespace bench
