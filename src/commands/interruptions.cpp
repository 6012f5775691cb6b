#include "commands/interruptions.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "dogdb/dog_database.h"
#include "files/runtime_error.h"

namespace commands {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one thing a signal handler may reach: where it writes the signal's number.
std::atomic<int> signal_pipe_end{-1};

void HandOver(int signal_number) {
  const int saved = errno;
  const auto number = static_cast<unsigned char>(signal_number);
  if (::write(signal_pipe_end.load(), &number, 1) < 0) {
    // A full pipe already holds a signal to act on.
  }
  errno = saved;
}

// A signal handed over and not yet acted on, or 0.
int HandedOver(int pipe_end) {
  unsigned char number = 0;
  return ::read(pipe_end, &number, 1) == 1 ? number : 0;
}

void Say(const std::string& line) {
  if (line.empty()) return;
  const std::string text = line + "\n";
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string RecoveryLine(files::Recovery recovery, const std::string& directory) {
  switch (recovery) {
    case files::Recovery::kNothing: return {};
    case files::Recovery::kUndone:
      return "handicapper: " + directory +
             ": a change of the dog files that had not been made was undone";
    case files::Recovery::kFinished:
      return "handicapper: " + directory +
             ": a change of the dog files that had been made was finished";
  }
  return {};
}

Interruptions::Interruptions(files::GatedFileSystem& gate) : gate_(gate) {
  sigemptyset(&signals_);
  for (const int signal_number : kSignals) sigaddset(&signals_, signal_number);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  if (::pipe2(signal_pipe_, O_CLOEXEC | O_NONBLOCK) == 0) signal_pipe_end = signal_pipe_[1];
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = HandOver;
    action.sa_mask = signals_;
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, &previous_actions_[i]);
  }
  thread_ = std::thread([this] { Watch(); });
}

Interruptions::~Interruptions() {
  const std::uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
    // The thread cannot be woken: it goes with the program.
    thread_.detach();
  } else {
    thread_.join();
  }
  // A signal that came as the work ended, after the thread stopped watching, still ends the
  // program as one that came before: the change, if any, was made.
  int pending = HandedOver(signal_pipe_[0]);
  const timespec now{0, 0};
  if (pending == 0) pending = std::max(sigtimedwait(&signals_, nullptr, &now), 0);
  if (pending > 0) {
    std::fflush(nullptr);
    ::_exit(128 + pending);
  }
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &previous_actions_[i], nullptr);
  }
  signal_pipe_end = -1;
  ::close(signal_pipe_[0]);
  ::close(signal_pipe_[1]);
  ::close(wake_fd_);
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

// This thread alone takes the signals, unless a thread started before the program does.
void Interruptions::Watch() {
  pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
  for (;;) {
    pollfd fds[] = {{signal_pipe_[0], POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (const int signal_number = HandedOver(signal_pipe_[0]); signal_number != 0) {
      Stop(signal_number);
    }
    if ((fds[1].revents & POLLIN) != 0) {
      pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
      // One that came meanwhile is the destructor's to act on.
      return;
    }
  }
}

// Whatever the other threads are doing, no file changes after the gate shuts; what is on disk
// then is what a kill at that moment would have left, and the recovery takes it from there.
void Interruptions::Stop(int signal_number) {
  gate_.Shut();
  {
    const std::lock_guard lock(mutex_);
    if (changing_) {
      files::DataDirectory directory(gate_.inside(), *changing_);
      try {
        Say(RecoveryLine(dogdb::RecoverDogFiles(directory), *changing_));
      } catch (const files::RuntimeError& error) {
        Say(error.what());
      }
    }
    for (const std::string& path : building_) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  ::_exit(128 + signal_number);
}

Interruptions::Building::Building(Interruptions& interruptions) : interruptions_(interruptions) {}

Interruptions::Building::~Building() {
  const std::lock_guard lock(interruptions_.mutex_);
  interruptions_.building_.clear();
}

std::string Interruptions::Building::Make(const std::function<std::string()>& make) {
  const std::lock_guard lock(interruptions_.mutex_);
  std::string path = make();
  if (!path.empty()) interruptions_.building_.push_back(path);
  return path;
}

bool Interruptions::Building::PutInPlace(const std::function<bool()>& put_in_place) {
  const std::lock_guard lock(interruptions_.mutex_);
  if (!put_in_place()) return false;
  interruptions_.building_.clear();
  return true;
}

Interruptions::Changing::Changing(Interruptions& interruptions, const std::string& directory)
    : interruptions_(interruptions) {
  const std::lock_guard lock(interruptions_.mutex_);
  interruptions_.changing_ = directory;
}

Interruptions::Changing::~Changing() {
  const std::lock_guard lock(interruptions_.mutex_);
  interruptions_.changing_.reset();
}

}  // namespace commands
