// A program run under a pseudo-terminal of its own, as a user's shell would run it: keys sent as
// a terminal sends them, and everything it writes fed to a terminal model.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "support/terminal_model.h"

namespace testing_support {

using terminal_model::Terminal;
using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::seconds kPatience{10};  // generous: sanitizer builds start slowly

// The user's terminal before a program starts, as the model first receives it: an xterm set up
// to send Alt as ESC (metaSendsEscape: true), with pastes left bracketed by what ran before.
// A program must leave both as it found them.
inline constexpr std::string_view kUsersTerminal = "\x1b[?1036h\x1b[?2004h";

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Reads what is there within `timeout_ms`; false when nothing came.
inline bool ReadSome(int fd, std::string& into, int timeout_ms) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0 || !(ready.revents & POLLIN)) return false;
  char bytes[4096];
  const ssize_t n = read(fd, bytes, sizeof bytes);
  if (n <= 0) return false;
  into.append(bytes, static_cast<std::size_t>(n));
  return true;
}

// A program on a pty of its own, with everything it has written fed to a terminal model.
class PtyRun {
 public:
  struct Setup {
    std::string program;                 // the path of the program to run
    std::vector<std::string> arguments;  // after the program's name
    std::string directory;               // where it starts; empty: a fresh temporary directory
    int columns = 80, rows = 25;
    // Over the terminal a user of this project has (TERM=xterm-256color, a UTF-8 locale, no
    // ESCDELAY or NO_COLOR): "NAME=VALUE" sets a variable, a bare "NAME" removes it.
    std::vector<std::string> environment{};
    // The terminal's state before the program starts, and whether it can save and restore its
    // modes (xterm can; tmux, say, cannot).
    std::string terminal_state = std::string(kUsersTerminal);
    bool terminal_saves_modes = true;
  };

  explicit PtyRun(Setup setup) {
    if (!setup.terminal_saves_modes) terminal_.PlayATerminalWithoutModeSaves();
    terminal_.Feed(setup.terminal_state);
    initial_modes_ = terminal_.modes();
    if (setup.directory.empty()) setup.directory = directory_.path().string();
    directory_name_ = setup.directory;
    int error_pipe[2], go_pipe[2], pid_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0 || pipe2(go_pipe, O_CLOEXEC) != 0 ||
        pipe2(pid_pipe, O_CLOEXEC) != 0) {
      return;
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(setup.columns);
    size.ws_row = static_cast<unsigned short>(setup.rows);
    session_ = forkpty(&master_, nullptr, nullptr, &size);
    if (session_ == 0) {
      RunSession(setup, error_pipe[1], go_pipe[0], pid_pipe[1]);
    }
    close(error_pipe[1]);
    close(go_pipe[0]);
    close(pid_pipe[1]);
    error_pipe_ = error_pipe[0];
    if (session_ > 0) {
      tcgetattr(master_, &initial_settings_);
      [[maybe_unused]] const ssize_t sent = write(go_pipe[1], "g", 1);
      std::string pid;
      while (pid.size() < sizeof(pid_t) && ReadSome(pid_pipe[0], pid, 10000)) {
      }
      if (pid.size() == sizeof(pid_t)) std::memcpy(&pid_, pid.data(), sizeof(pid_t));
    }
    close(go_pipe[1]);
    close(pid_pipe[0]);
  }

  ~PtyRun() {
    if (session_ > 0 && !exited_) {
      if (pid_ > 0) kill(pid_, SIGKILL);
      kill(session_, SIGKILL);
      waitpid(session_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (error_pipe_ >= 0) close(error_pipe_);
  }

  bool started() const { return session_ > 0 && pid_ > 0; }
  pid_t pid() const { return pid_; }
  const Terminal& terminal() const { return terminal_; }
  // The terminal's modes before the program started.
  const terminal_model::Modes& initial_modes() const { return initial_modes_; }
  // Every byte the program has written to the terminal.
  const std::string& output() const { return output_; }
  const termios& initial_settings() const { return initial_settings_; }
  termios settings() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }

  void Send(std::string_view bytes) {
    [[maybe_unused]] const ssize_t ignored = write(master_, bytes.data(), bytes.size());
  }

  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);  // the child gets SIGWINCH
  }

  // Reads the child's output until `done` holds for the picture; false on timeout.
  bool ReadUntil(const std::function<bool(const Terminal&)>& done,
                 std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = Clock::now() + timeout;
    while (!done(terminal_)) {
      if (Clock::now() >= deadline) return false;
      Pump(20);
    }
    return true;
  }

  // Reads output for `duration`, whatever comes.
  void ReadFor(std::chrono::milliseconds duration) {
    const auto deadline = Clock::now() + duration;
    while (Clock::now() < deadline) Pump(20);
  }

  // Reads output until the child ends; true with its wait status, false on timeout.
  bool WaitForExit(int& status, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (Exited(status)) {
        while (Pump(100)) {
        }
        return true;
      }
      Pump(20);
    }
    return false;
  }

  // True with the wait status once the child has ended; never waits.
  bool Exited(int& status) {
    if (!exited_ && waitpid(session_, &status_, WNOHANG) == session_) exited_ = true;
    status = status_;
    return exited_;
  }

  // Reads output until the probe has stopped.
  bool WaitForStop() {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (StatField(3) == "T") {
        while (Pump(100)) {
        }
        return true;
      }
      Pump(20);
    }
    return false;
  }

  std::string ErrorOutput() {
    std::string text;
    while (ReadSome(error_pipe_, text, 100)) {
    }
    return text;
  }

  const std::string& directory() const { return directory_name_; }

  // User plus system CPU time of the program so far.
  std::chrono::milliseconds CpuTime() const {
    const long long ticks = std::stoll(StatField(14)) + std::stoll(StatField(15));
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
  }

 private:
  // The child of forkpty plays the shell: it puts the probe in a process group of its own in
  // the foreground, as job control does (a stop signal is only acted on in such a group), and
  // ends as the probe ended.
  [[noreturn]] static void RunSession(const Setup& setup, int error_fd, int go_fd, int pid_fd) {
    dup2(error_fd, STDERR_FILENO);
    if (chdir(setup.directory.c_str()) != 0) _exit(126);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    char go;
    if (read(go_fd, &go, 1) != 1) _exit(126);  // the parent has the pty's settings now
    int ready_pipe[2];
    if (pipe(ready_pipe) != 0) _exit(126);
    const pid_t probe = fork();
    if (probe == 0) {
      setpgid(0, 0);
      if (read(ready_pipe[0], &go, 1) != 1) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      for (const char* name : {"LC_ALL", "LC_CTYPE", "ESCDELAY", "NO_COLOR"}) unsetenv(name);
      for (const std::string& variable : setup.environment) {
        const auto equals = variable.find('=');
        if (equals == std::string::npos) {
          unsetenv(variable.c_str());
        } else {
          setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
        }
      }
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(setup.program.c_str()));
      for (const std::string& argument : setup.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(setup.program.c_str(), argv.data());
      _exit(127);
    }
    setpgid(probe, probe);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, probe);
    [[maybe_unused]] ssize_t written = write(ready_pipe[1], "g", 1);
    written = write(pid_fd, &probe, sizeof probe);
    int status = 0;
    while (waitpid(probe, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status)) {
      signal(WTERMSIG(status), SIG_DFL);
      raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
  }

  // A field of /proc/<probe>/stat, numbered from 1 as in proc(5).
  std::string StatField(int number) const {
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(file, line);
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos) return "";
    std::istringstream fields(line.substr(name_end + 2));
    std::string field;
    for (int i = 3; i <= number && fields >> field; ++i) {
    }
    return field;
  }

  bool Pump(int timeout_ms) {
    std::string bytes;
    if (!ReadSome(master_, bytes, timeout_ms)) return false;
    terminal_.Feed(bytes);
    output_ += bytes;
    return true;
  }

  testing_support::TempDir directory_;
  std::string directory_name_;
  int master_ = -1;
  int error_pipe_ = -1;
  pid_t session_ = -1;  // the child of forkpty
  pid_t pid_ = -1;      // the probe
  bool exited_ = false;
  int status_ = 0;
  termios initial_settings_{};
  Terminal terminal_;
  terminal_model::Modes initial_modes_;
  std::string output_;
};


// The picture as text, one line per row, for failure messages.
inline std::string Picture(const Terminal& terminal, int rows = 25) {
  std::string text;
  for (int row = 1; row <= rows; ++row) text += terminal.RowText(row) + "\n";
  return text;
}

// Reads output until `text` shows somewhere on the screen; a failure shows the picture.
inline void WaitForText(PtyRun& run, const std::string& text) {
  EXPECT_TRUE(run.ReadUntil([&](const Terminal& t) { return t.Shows(text); }))
      << "\"" << text << "\" not shown\n" << Picture(run.terminal());
}

// Waits for the program to end and checks that it ended with `exit_status` and gave the
// terminal back: its modes and settings as they were, the normal screen, the cursor shown.
inline void ExpectEndedAndRestored(PtyRun& run, int exit_status = 0,
                                   std::chrono::milliseconds timeout = kPatience) {
  int status = -1;
  ASSERT_TRUE(run.WaitForExit(status, timeout));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), exit_status);
  EXPECT_FALSE(run.terminal().alternate_screen());
  EXPECT_TRUE(run.terminal().cursor_visible());
  EXPECT_EQ(run.terminal().modes(), run.initial_modes());
  EXPECT_TRUE(SameSettings(run.settings(), run.initial_settings()));
}

}  // namespace testing_support
