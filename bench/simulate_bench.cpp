// simulate against the floor of what it writes: `handicapper simulate --races 100000` run as a
// program into a temporary directory, then the same files written once from memory into fresh
// files of the same file system (one write each, no flush, as simulate does none), taken in
// turns five times; the figure is the median of the pairs' ratios. The same on two cores (the
// program and the floor pinned to cores 0 and 1), and the program's peak memory at 100,000 and
// 300,000 races, as its measuring child sees them. Prints "ratio simulate-vs-write <value>",
// "ratio simulate-vs-write-2-cores <value>", "peak simulate <races> <MB>" and
// "ratio simulate-peak-300k-vs-100k <value>".
#include <fcntl.h>
#include <sched.h>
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

#include "command_runs.h"

namespace {

namespace fs = std::filesystem;
using bench::Check;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 5;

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

// handicapper simulate as a program, run on the cores the bench keeps to (its children take
// them), its time and largest resident set measured from outside.
bench::CommandRun Simulate(long races, const fs::path& out, const fs::path& work) {
  return bench::RunCommand(
      {HANDICAPPER_PATH, "simulate", "--races", std::to_string(races), "--out", out.string()},
      (work / "simulate.log").string());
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
    PinTo(cores);
    program.push_back(Simulate(100000, out, work).seconds);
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

int main(int argc, char** argv) {
  if (const int measured = bench::MeasureCommand(argc, argv); measured >= 0) return measured;
  const fs::path work = fs::temp_directory_path() / ("simulate_bench." + std::to_string(getpid()));
  fs::remove_all(work);
  Check(fs::create_directory(work), "the work directory");
  cpu_set_t all;
  Check(sched_getaffinity(0, sizeof all, &all) == 0, "the cores");
  std::vector<int> every;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &all)) every.push_back(core);
  }

  const double small = static_cast<double>(Simulate(100000, work / "small", work).peak_bytes);
  fs::remove_all(work / "small");
  const double large = static_cast<double>(Simulate(300000, work / "large", work).peak_bytes);
  fs::remove_all(work / "large");
  std::printf("peak simulate 100000 %.1f MB\n", small / (1 << 20));
  std::printf("peak simulate 300000 %.1f MB\n", large / (1 << 20));
  std::printf("ratio simulate-peak-300k-vs-100k %.2f\n", large / small);

  Simulate(100000, work / "first", work);
  const std::vector<File> files = FilesOf(work / "first");
  double bytes = 0;
  for (const File& file : files) bytes += static_cast<double>(file.bytes.size());
  fs::remove_all(work / "first");
  std::printf("simulate 100000 races: %.1f MB of files\n", bytes / 1e6);
  Ratio(work, files, every, "simulate-vs-write");
  if (every.size() > 2) Ratio(work, files, {every[0], every[1]}, "simulate-vs-write-2-cores");
  PinTo(every);
  fs::remove_all(work);
  return 0;
}
