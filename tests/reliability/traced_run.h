// The real programs under strace, which fails one chosen system call of theirs (or kills them as
// they enter it) without any change to the programs, on a pseudo-terminal of their own. What
// strace logged is read back to find which calls there were and which one it failed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_run.h"
#include "support/sanitized.h"
#include "support/temp_dir.h"

namespace reliability {

namespace fs = std::filesystem;
using testing_support::PtyRun;
using testing_support::Terminal;

// Sanitizer builds under strace on a loaded machine are slow to start and to type.
inline constexpr std::chrono::seconds kRunPatience{60};

// A sanitizer build runs a program several times slower: the import's tables, which run it once
// for every call, try a few of the calls there, the release build every one.
using testing_support::kSanitized;

// Whether the Nth of `count` calls is tried: all of them, or under a sanitizer the first, the
// middle and the last.
inline bool Tried(int n, int count) {
  return !kSanitized || n == 1 || n == count || n == (count + 1) / 2;
}

inline std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A file of `directory` whose name is `name` in any letter case.
inline bool HasFileIgnoringCase(const fs::path& directory, std::string_view name) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (SameIgnoringCase(entry.path().filename().string(), name)) return true;
  }
  return false;
}

inline std::string FindStrace() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Without strace these tests cannot run: a failure in CI, where it is always installed, and a
// skip on a developer's machine that lacks it.
class StraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // strace counts each thread's calls, and how the import's work is shared among its threads
    // follows the thread budget: the same budget on every machine gives the same calls to count.
    setenv("HANDICAPPER_THREADS", "8", 1);
    strace_ = FindStrace();
    if (!strace_.empty()) return;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") {
      FAIL() << "strace is not on PATH; the fault-injection tests need it";
    }
    GTEST_SKIP() << "strace is not on PATH: the fault-injection tests are skipped "
                    "(install strace to run them)";
  }

  std::string strace_;
};

// The calls strace watches: a set of system calls, only those on the paths named when any are.
struct Trace {
  std::string calls;               // "pwrite64,write"
  std::vector<std::string> paths;  // absolute; a file may not exist yet
};

// What strace does to the Nth watched call: nothing, fail it with an errno, or kill the program
// as it enters it (the call never runs).
struct Fault {
  enum class Kind { kNone, kError, kKill };
  Kind kind = Kind::kNone;
  std::string error;  // "ENOSPC"
  int when = 0;

  static Fault None() { return {}; }
  static Fault Error(std::string error, int when) { return {Kind::kError, std::move(error), when}; }
  static Fault Kill(int when) { return {Kind::kKill, "", when}; }

  std::string Describe() const {
    switch (kind) {
      case Kind::kNone: return "no fault";
      case Kind::kError: return error + " at call " + std::to_string(when);
      case Kind::kKill: return "kill at call " + std::to_string(when);
    }
    return "";
  }
};

// One watched call as strace logged it.
struct LoggedCall {
  int number = 0;     // from 1, among the calls asked for: the N of when=N
  std::string thread;  // the process id -f puts first: strace counts each thread's calls apart
  std::string name;   // "pwrite64"
  std::string path;   // the file it works on: a descriptor's path, else its first path argument
  bool by_descriptor = false;  // then a path that is not absolute is a pipe or the like
  bool injected = false;       // marked (INJECTED): failed with an errno
  bool unfinished = false;     // "= ?": the program never came back from it
};

// The calls of `names` (comma-separated) in a log written with -f and -y.
inline std::vector<LoggedCall> LoggedCalls(const std::string& log, const std::string& names) {
  std::vector<std::string> wanted;
  std::istringstream list(names);
  for (std::string name; std::getline(list, name, ',');) wanted.push_back(name);
  std::vector<LoggedCall> calls;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of("0123456789 ");  // the process id of -f
    if (at == std::string::npos) continue;
    const std::size_t open = line.find('(', at);
    if (open == std::string::npos) continue;
    LoggedCall call;
    call.thread = line.substr(0, line.find(' '));
    call.name = line.substr(at, open - at);
    if (std::find(wanted.begin(), wanted.end(), call.name) == wanted.end()) continue;
    const std::size_t rest = open + 1;
    if (line.compare(rest, 1, "\"") == 0) {
      call.path = line.substr(rest + 1, line.find('"', rest + 1) - rest - 1);
    } else if (const std::size_t path_at = line.find('<', rest);
               path_at != std::string::npos && path_at < line.find(',', rest)) {
      call.path = line.substr(path_at + 1, line.find('>', path_at) - path_at - 1);
      call.by_descriptor = true;
    }
    call.injected = line.find("(INJECTED)") != std::string::npos;
    call.unfinished = line.ends_with(" = ?");
    call.number = static_cast<int>(calls.size()) + 1;
    calls.push_back(call);
  }
  return calls;
}

// How the program names the file of a logged call when it is in `directory`, the working
// directory of the run: its file name, or "." for the directory itself; empty when elsewhere.
inline std::string FileIn(const fs::path& directory, const LoggedCall& call) {
  if (call.path.empty()) return {};
  const fs::path file(call.path);
  if (file.is_relative()) return call.by_descriptor ? "" : file.filename().string();
  if (file == directory) return ".";
  if (file.parent_path() == directory) return file.filename().string();
  return {};
}

// A kind of call a program makes, on the files it makes it on ("." is the data directory), and
// the trace that watches them in `directory`.
struct Calls {
  const char* calls;
  std::vector<std::string> files;
};

inline Trace TraceIn(const fs::path& directory, const Calls& calls) {
  Trace trace{calls.calls, {}};
  for (const std::string& file : calls.files) {
    trace.paths.push_back(file == "." ? directory.string() : (directory / file).string());
  }
  return trace;
}

// The fault table of a rewrite: ENOSPC and EIO at each write, EIO at each flush, at the new
// file's change of owner and of mode and at the rename, and a kill at each of them; with what
// each error is as a run-time error and as the cause a failed save's alert gives after the
// file's name.
struct FaultCase {
  const char* name;
  const Calls* calls;
  Fault::Kind kind;
  const char* error = "";
  int number = 0;
  const char* text = "";
  const char* cause = "";
};

// The calls of a rewrite, by kind.
struct RewriteCalls {
  const Calls& writes;
  const Calls& flushes;
  const Calls& owners;
  const Calls& modes;
  const Calls& renames;
};

inline std::vector<FaultCase> FaultTable(const RewriteCalls& calls) {
  using Kind = Fault::Kind;
  return {
      {"WriteENOSPC", &calls.writes, Kind::kError, "ENOSPC", 101, "disk write error", "disk full."},
      {"WriteEIO", &calls.writes, Kind::kError, "EIO", 101, "disk write error", "write error."},
      {"FlushEIO", &calls.flushes, Kind::kError, "EIO", 101, "disk write error", "write error."},
      {"OwnerEIO", &calls.owners, Kind::kError, "EIO", 162, "hardware failure", "disk error."},
      {"ModeEIO", &calls.modes, Kind::kError, "EIO", 162, "hardware failure", "disk error."},
      {"RenameEIO", &calls.renames, Kind::kError, "EIO", 162, "hardware failure", "disk error."},
      {"KillAtWrite", &calls.writes, Kind::kKill},
      {"KillAtFlush", &calls.flushes, Kind::kKill},
      {"KillAtOwner", &calls.owners, Kind::kKill},
      {"KillAtMode", &calls.modes, Kind::kKill},
      {"KillAtRename", &calls.renames, Kind::kKill},
  };
}

// The fault of the case at the Nth watched call.
inline Fault FaultAt(const FaultCase& fault_case, int n) {
  return fault_case.kind == Fault::Kind::kKill ? Fault::Kill(n) : Fault::Error(fault_case.error, n);
}

// The one fault loop of the tables: the case's fault at each call of its kind that a clean
// traced run made (`targets`, as Targets lists them), one fresh run each; `each` gets N, the
// target and its file (as FileIn names it). Stops at the first fatal failure.
inline void AtEachCall(const FaultCase& fault_case, const std::vector<std::string>& targets,
                       const std::function<void(const Fault& fault, const std::string& target,
                                                const std::string& file)>& each) {
  for (std::size_t n = 1; n <= targets.size(); ++n) {
    const std::string& target = targets[n - 1];
    const Fault fault = FaultAt(fault_case, static_cast<int>(n));
    SCOPED_TRACE(fault.Describe() + ": " + target);
    each(fault, target, target.substr(target.find(' ') + 1));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Names the case in the test's name.
inline void PrintTo(const FaultCase& fault_case, std::ostream* out) { *out << fault_case.name; }
inline std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  return info.param.name;
}

// What a traced run left behind.
struct RunResult {
  bool ended = false;
  int status = 0;       // the wait status
  std::string errors;   // the program's standard error
  std::string log;      // what strace logged
  bool alternate_screen = true;
  bool cursor_visible = false;
  bool settings_restored = false;

  bool Exited(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
  // Killed by strace: the signal itself, or 128 + 9 where a shell passed the status on.
  bool Killed() const {
    return ended && ((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                     (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL));
  }
  std::string DescribeStatus() const {
    if (!ended) return "still running";
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
  }
};

// Waits until the program has ended: its status, its standard error and the terminal it left.
inline RunResult WaitForTheEnd(PtyRun& run) {
  RunResult result;
  result.ended = run.WaitForExit(result.status, kRunPatience);
  result.errors = run.ErrorOutput();
  result.alternate_screen = run.terminal().alternate_screen();
  result.cursor_visible = run.terminal().cursor_visible();
  result.settings_restored = testing_support::SameSettings(run.settings(), run.initial_settings());
  return result;
}

// Runs `program` (with `program_arguments`) in `directory` under strace with `trace` and
// `fault`; `drive` types into it. Waits until it has ended.
inline RunResult RunTraced(const std::string& strace, const std::string& program,
                           const fs::path& directory, const Trace& trace, const Fault& fault,
                           const std::function<void(PtyRun&)>& drive,
                           const std::vector<std::string>& program_arguments = {}) {
  testing_support::TempDir log_directory;
  const std::string log_path = (log_directory.path() / "strace.log").string();
  // A sanitizer build's leak check stops the program's threads with ptrace, which strace holds
  // already; it would fail the run at exit. The runs without strace check for leaks.
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  const std::string no_leak_check = std::string(sanitizer_options ? sanitizer_options : "") +
                                    (sanitizer_options ? ":" : "") + "detect_leaks=0";
  std::vector<std::string> arguments = {"-f", "-y", "-o", log_path, "-E",
                                        "ASAN_OPTIONS=" + no_leak_check, "-e",
                                        "trace=" + trace.calls};
  for (const std::string& path : trace.paths) {
    arguments.push_back("-P");
    arguments.push_back(path);
  }
  const std::string when = ":when=" + std::to_string(fault.when);
  if (fault.kind == Fault::Kind::kError) {
    arguments.push_back("-e");
    arguments.push_back("inject=" + trace.calls + ":error=" + fault.error + when);
  } else if (fault.kind == Fault::Kind::kKill) {
    arguments.push_back("-e");
    arguments.push_back("inject=" + trace.calls + ":signal=KILL" + when);
  }
  arguments.push_back("--");
  arguments.push_back(program);
  arguments.insert(arguments.end(), program_arguments.begin(), program_arguments.end());

  RunResult result;
  {
    PtyRun run(PtyRun::Setup{strace, arguments, directory.string()});
    if (!run.started()) {
      ADD_FAILURE() << "strace did not start";
      return result;
    }
    drive(run);
    result = WaitForTheEnd(run);
  }
  result.log = FileBytes(log_path);
  return result;
}

// The one call where the fault fired. An error is marked (INJECTED); a kill is not marked, but
// the call it came at is the last one logged, never returned, and the program died of SIGKILL.
inline std::optional<LoggedCall> FiredCall(const RunResult& run, const std::string& calls,
                                           Fault::Kind kind) {
  const std::vector<LoggedCall> logged = LoggedCalls(run.log, calls);
  if (kind == Fault::Kind::kKill) {
    if (run.log.find("+++ killed by SIGKILL +++") != std::string::npos && !logged.empty() &&
        logged.back().unfinished) {
      return logged.back();
    }
    ADD_FAILURE() << "no call cut short by SIGKILL; the log:\n" << run.log;
    return std::nullopt;
  }
  std::optional<LoggedCall> injected;
  int marks = 0;
  for (const LoggedCall& call : logged) {
    if (call.injected) {
      ++marks;
      injected = call;
    }
  }
  if (marks != 1) {
    ADD_FAILURE() << marks << " calls marked (INJECTED), not one; the log:\n" << run.log;
    return std::nullopt;
  }
  return injected;
}

// Each call of `calls` in a clean run's log as "pwrite64 DOGINFO.DAT", the file named as FileIn
// names it: the calls there are to fail, in order.
inline std::vector<std::string> Targets(const std::string& log, const std::string& calls,
                                        const fs::path& directory) {
  std::vector<std::string> targets;
  for (const LoggedCall& call : LoggedCalls(log, calls)) {
    targets.push_back(call.name + " " + FileIn(directory, call));
  }
  return targets;
}

// Whether the fault fired at the call aimed at: the Nth one, `target` as the clean run logged it
// ("pwrite64 DOGINFO.DAT", the file named as FileIn names it).
inline bool FiredAt(const RunResult& run, const std::string& calls, const Fault& fault,
                    const fs::path& directory, const std::string& target) {
  const std::optional<LoggedCall> fired = FiredCall(run, calls, fault.kind);
  if (!fired) {
    ADD_FAILURE() << "the fault never fired";
    return false;
  }
  EXPECT_EQ(fired->number, fault.when);
  EXPECT_EQ(fired->name + " " + FileIn(directory, *fired), target) << "not the clean run's call";
  return true;
}

// The report of a run-time error as the programs write it on standard error.
inline std::string Report(int number, std::string_view text, std::string_view file) {
  return "Runtime error " + std::to_string(number) + ": " + std::string(text) + " (" +
         std::string(file) + ")\n";
}

// The real program on a pseudo-terminal of its own, without strace.
inline RunResult RunPlainly(const std::string& program, const fs::path& directory,
                            const std::function<void(PtyRun&)>& drive,
                            std::vector<std::string> arguments = {}) {
  PtyRun run(PtyRun::Setup{program, std::move(arguments), directory.string()});
  if (!run.started()) {
    ADD_FAILURE() << program << " did not start";
    return {};
  }
  drive(run);
  return WaitForTheEnd(run);
}

// The next program to open the dog files, as a user would run one after a crash: its
// recovery, and nothing else (an export of the database to standard output, thrown away).
inline RunResult RunTheNextProgram(const fs::path& directory) {
  const RunResult run = RunPlainly(HANDICAPPER_PATH, directory, [](PtyRun&) {},
                                   {"export", "--dir", directory.string(), "/dev/null"});
  EXPECT_TRUE(run.Exited(0)) << run.DescribeStatus() << "\n" << run.errors;
  return run;
}

// An ended program gives the terminal back: the normal screen, the cursor and the settings.
inline void ExpectTerminalRestored(const RunResult& run) {
  EXPECT_FALSE(run.alternate_screen) << "left on the alternate screen";
  EXPECT_TRUE(run.cursor_visible) << "the cursor left hidden";
  EXPECT_TRUE(run.settings_restored) << "the terminal settings left changed";
}

}  // namespace reliability
