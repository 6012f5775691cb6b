// An interruption that leaves nothing behind: while a cleanup is armed, SIGINT, SIGTERM and
// SIGHUP remove the files it names and then its directory, and end the program with status
// 128 + the signal. A signal handler can reach only static data, so the one armed cleanup is
// known to it by a pointer; the program has no other such state.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace commands {

class InterruptCleanup {
 public:
  // The three signals are held from here until Arm, so that what they must remove can be made
  // and named first.
  InterruptCleanup();
  // A signal held meanwhile ends the program now, as if it had come after the work; then the
  // signals' handlers and mask are as they were.
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  // Only while the signals are held.
  void Remove(std::string file) { files_.push_back(std::move(file)); }
  void RemoveDirectory(std::string directory) { directory_ = std::move(directory); }
  void ForgetAll() {
    files_.clear();
    directory_.clear();
  }

  void Arm();   // the handlers in place, the signals let through
  void Hold();  // the signals held again, so what is named can be moved into place

 private:
  static void Interrupted(int signal);

  std::vector<std::string> files_;
  std::string directory_;
  sigset_t held_{};
  sigset_t mask_before_{};
  struct sigaction before_[3]{};
  bool armed_ = false;
};

}  // namespace commands
