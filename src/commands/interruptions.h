// SIGINT, SIGTERM and SIGHUP in the subcommands. The three are blocked in the program's own
// threads but one, and whichever thread takes one (a thread the system or a sanitizer started
// before the program may too) hands it to that one through a pipe. It stops the program between
// two calls that change a file: it shuts the file system's gate (waiting for the call under
// way), takes back a change of the dog files not yet made or finishes one already made, as the
// next program's recovery would, removes what a command was building, and ends the program with
// status 128 + the signal.
#pragma once

#include <signal.h>

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "files/change_journal.h"
#include "files/gated_file_system.h"

namespace commands {

// The line a program says on standard error when its recovery of the dog files in `directory`
// did something; empty when it found nothing to do.
std::string RecoveryLine(files::Recovery recovery, const std::string& directory);

class Interruptions {
 public:
  // Before any other thread starts, so that they all inherit the blocked signals.
  explicit Interruptions(files::GatedFileSystem& gate);
  // The watching thread stops and the signals are as they were.
  ~Interruptions();
  Interruptions(const Interruptions&) = delete;
  Interruptions& operator=(const Interruptions&) = delete;

  // While one lives, a signal removes the files and directories (with what they hold) named to
  // it before the program ends: what a command builds beside its output and has not yet put in
  // place.
  class Building {
   public:
    explicit Building(Interruptions& interruptions);
    ~Building();
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;

    // Runs `make`, which makes a file or a directory and gives its path (empty where it could
    // not), with no signal acted on meanwhile, and names what it made.
    std::string Make(const std::function<std::string()>& make);
    // Runs `put_in_place` (the renames that make the output whole) with no signal acted on
    // meanwhile; once it succeeds, nothing is left to remove.
    bool PutInPlace(const std::function<bool()>& put_in_place);

   private:
    Interruptions& interruptions_;
  };

  // While one lives, this program holds the lock of `directory` and a signal recovers its dog
  // files before the program ends.
  class Changing {
   public:
    Changing(Interruptions& interruptions, const std::string& directory);
    ~Changing();
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;

   private:
    Interruptions& interruptions_;
  };

 private:
  void Watch();
  [[noreturn]] void Stop(int signal_number);

  files::GatedFileSystem& gate_;
  sigset_t signals_{};
  sigset_t previous_{};
  struct sigaction previous_actions_[3]{};
  int signal_pipe_[2] = {-1, -1};  // the handler writes the signal's number
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::optional<std::string> changing_;  // the data directory, under mutex_
  std::vector<std::string> building_;    // under mutex_
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace commands
