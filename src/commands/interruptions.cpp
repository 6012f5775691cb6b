#include "commands/interruptions.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "dogdb/dog_database.h"
#include "files/runtime_error.h"

namespace commands {
namespace {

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
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigaddset(&signals_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  signal_fd_ = ::signalfd(-1, &signals_, SFD_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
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
  ::close(signal_fd_);
  ::close(wake_fd_);
  // A signal that came as the work ended, after the thread stopped watching, still ends the
  // program as one that came before: the change, if any, was made.
  const timespec now{0, 0};
  const int pending = sigtimedwait(&signals_, nullptr, &now);
  if (pending > 0) {
    std::fflush(nullptr);
    ::_exit(128 + pending);
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void Interruptions::Watch() {
  for (;;) {
    pollfd fds[] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (::read(signal_fd_, &info, sizeof info) == sizeof info) {
        Stop(static_cast<int>(info.ssi_signo));
      }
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
  }
  ::_exit(128 + signal_number);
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
