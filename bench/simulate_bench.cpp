// simulate against the floor of what it writes: `handicapper simulate --races 100000` run as a
// program into a temporary directory, then the same files written once from memory into fresh
// files of the same file system (one write each, no flush, as simulate does none), taken in
// turns five times; the figure is the median of the pairs' ratios. The same on two cores (the
// program and the floor pinned to cores 0 and 1), and the program's peak memory at 100,000 and
// 300,000 races. Prints "ratio simulate-vs-write <value>", "ratio simulate-vs-write-2-cores
// <value>", "peak simulate <races> <MB>" and "ratio simulate-peak-300k-vs-100k <value>".
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 5;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "simulate_bench: %s failed\n", what.c_str());
  std::exit(1);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// On the cores given (none: wherever the machine runs it).
void PinTo(const std::vector<int>& cores) {
  if (cores.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int core : cores) CPU_SET(core, &set);
  Check(sched_setaffinity(0, sizeof set, &set) == 0, "pinning to cores");
}

struct Run {
  double seconds = 0;
  double peak_mb = 0;
};

// handicapper simulate, its wall time and its peak resident memory.
Run Simulate(long races, const fs::path& out, const std::vector<int>& cores) {
  std::vector<std::string> words = {HANDICAPPER_PATH, "simulate", "--races",
                                    std::to_string(races), "--out", out.string()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  // The child takes the cores of the parent, set for the run.
  PinTo(cores);
  Check(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0, "simulate");
  int status = 0;
  rusage usage{};
  Check(wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "simulate's run");
  Run run{std::chrono::duration<double>(Clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024};
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

struct File {
  std::string name;
  std::string bytes;
};

std::vector<File> FilesOf(const fs::path& directory) {
  std::vector<File> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), {})});
  }
  return files;
}

// The files written once into a new directory.
double WriteOnce(const std::vector<File>& files, const fs::path& out) {
  const Clock::time_point start = Clock::now();
  Check(fs::create_directory(out), "the floor's directory");
  for (const File& file : files) {
    const int fd = open((out / file.name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    Check(fd >= 0, "the floor's " + file.name);
    for (std::size_t at = 0; at < file.bytes.size();) {
      const ssize_t written = write(fd, file.bytes.data() + at, file.bytes.size() - at);
      Check(written > 0, "writing the floor's " + file.name);
      at += static_cast<std::size_t>(written);
    }
    close(fd);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Ratio(const fs::path& work, const std::vector<File>& files, const std::vector<int>& cores,
             const char* name) {
  std::vector<double> ratios, program, floor;
  for (int pair = 0; pair < kPairs; ++pair) {
    const fs::path out = work / "run";
    const fs::path written = work / "floor";
    program.push_back(Simulate(100000, out, cores).seconds);
    PinTo(cores);
    floor.push_back(WriteOnce(files, written));
    ratios.push_back(program.back() / floor.back());
    fs::remove_all(out);
    fs::remove_all(written);
  }
  const double ratio = Median(ratios);
  std::printf("ratio %s %.2f\n", name, ratio);
  std::printf("  simulate %.3f s (%.3f to %.3f), write %.3f s (%.3f to %.3f)\n", Median(program),
              *std::min_element(program.begin(), program.end()),
              *std::max_element(program.begin(), program.end()), Median(floor),
              *std::min_element(floor.begin(), floor.end()),
              *std::max_element(floor.begin(), floor.end()));
  return ratio;
}

}  // namespace

int main() {
  const fs::path work = fs::temp_directory_path() / ("simulate_bench." + std::to_string(getpid()));
  fs::remove_all(work);
  Check(fs::create_directory(work), "the work directory");
  cpu_set_t all;
  Check(sched_getaffinity(0, sizeof all, &all) == 0, "the cores");
  std::vector<int> every;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &all)) every.push_back(core);
  }

  // The peaks first, while this program holds little: a child's peak includes what its parent
  // held when it was started.
  const Run small = Simulate(100000, work / "small", {});
  fs::remove_all(work / "small");
  const Run large = Simulate(300000, work / "large", {});
  fs::remove_all(work / "large");
  std::printf("peak simulate 100000 %.1f MB\n", small.peak_mb);
  std::printf("peak simulate 300000 %.1f MB\n", large.peak_mb);
  std::printf("ratio simulate-peak-300k-vs-100k %.2f\n", large.peak_mb / small.peak_mb);

  Simulate(100000, work / "first", {});
  const std::vector<File> files = FilesOf(work / "first");
  double bytes = 0;
  for (const File& file : files) bytes += static_cast<double>(file.bytes.size());
  fs::remove_all(work / "first");
  std::printf("simulate 100000 races: %.1f MB of files\n", bytes / 1e6);
  Ratio(work, files, every, "simulate-vs-write");
  if (every.size() > 2) Ratio(work, files, {every[0], every[1]}, "simulate-vs-write-2-cores");
  fs::remove_all(work);
  return 0;
}
