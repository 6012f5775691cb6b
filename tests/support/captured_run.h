// A program run to its end with its standard output and error captured, standard input from
// /dev/null (or a pipe holding the input given) and the environment given: for command lines
// that never reach a terminal. Standard output may go to a file instead (/dev/full, say).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct CapturedRun {
  int exit_status = -1;  // -1: did not exit normally
  std::string out, err;
};

// `environment`: "NAME=VALUE" entries added to (or replacing in) this process's environment; a
// bare "NAME" removes one. `input`: standard input is a pipe holding these bytes, then its end
// (at most a pipe's capacity, 64 KiB: it is written before the program starts); none: /dev/null.
// `output_file`: where standard output goes, uncaptured; empty: it is captured.
inline CapturedRun RunCapturedOn(const std::optional<std::string>& input, const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment = {},
                                 const std::string& directory = "",
                                 const std::string& output_file = "") {
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
  for (const std::string& change : environment) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(variables, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) variables.push_back(change);
  }
  std::vector<char*> envp, argv;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> args = arguments;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
  CapturedRun run;
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return run;
  if (input) {
    const bool whole = pipe2(in_pipe, O_CLOEXEC) == 0 &&
                       write(in_pipe[1], input->data(), input->size()) ==
                           static_cast<ssize_t>(input->size());
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      if (!whole || fd == in_pipe[1]) close(fd);
    }
    if (!whole) return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (output_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (input) close(in_pipe[0]);
  if (spawned == 0) {
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_pipes = 2;
    // Read until the program closes both: a program silent for a while and then writing more
    // than a pipe holds would otherwise wait on the pipe while this waits for its end.
    while (open_pipes > 0) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char bytes[4096];
        const ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
        if (n > 0) {
          (i == 0 ? run.out : run.err).append(bytes, static_cast<std::size_t>(n));
        } else {
          fds[i].fd = -1;
          --open_pipes;
        }
      }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  return run;
}

inline CapturedRun RunCaptured(const std::string& program, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment = {},
                               const std::string& directory = "") {
  return RunCapturedOn(std::nullopt, program, arguments, environment, directory);
}

}  // namespace testing_support
