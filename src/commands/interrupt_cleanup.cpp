#include "commands/interrupt_cleanup.h"

#include <unistd.h>

namespace commands {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The armed cleanup, for the handler.
const InterruptCleanup* armed_cleanup = nullptr;

}  // namespace

InterruptCleanup::InterruptCleanup() {
  sigemptyset(&held_);
  for (int signal : kSignals) sigaddset(&held_, signal);
  pthread_sigmask(SIG_BLOCK, &held_, &mask_before_);
}

InterruptCleanup::~InterruptCleanup() {
  if (armed_) {
    Hold();
    ForgetAll();
    // Whatever came while held now ends the program, with nothing left to remove.
    pthread_sigmask(SIG_UNBLOCK, &held_, nullptr);
    pthread_sigmask(SIG_BLOCK, &held_, nullptr);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) sigaction(kSignals[k], &before_[k], nullptr);
    armed_cleanup = nullptr;
  }
  pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
}

void InterruptCleanup::Arm() {
  if (!armed_) {
    armed_cleanup = this;
    struct sigaction action {};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) sigaction(kSignals[k], &action, &before_[k]);
    armed_ = true;
  }
  pthread_sigmask(SIG_UNBLOCK, &held_, nullptr);
}

void InterruptCleanup::Hold() { pthread_sigmask(SIG_BLOCK, &held_, nullptr); }

// Only calls a signal handler may make: unlink, rmdir, _exit.
void InterruptCleanup::Interrupted(int signal) {
  if (const InterruptCleanup* cleanup = armed_cleanup) {
    for (const std::string& file : cleanup->files_) unlink(file.c_str());
    if (!cleanup->directory_.empty()) rmdir(cleanup->directory_.c_str());
  }
  _exit(128 + signal);
}

}  // namespace commands
