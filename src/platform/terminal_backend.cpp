#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/terminal_environment.h"
#include "platform/terminal_size.h"

namespace platform {
namespace {

// The one backend the signal handlers act on.
std::atomic<TerminalBackend*> live_backend{nullptr};

// The terminal's modes for the run: the alternate screen, Alt as an ESC prefix, no automatic
// wrap at the last column (so writing the bottom-right cell can never scroll), pastes bracketed
// (so a paste is text, never keys), the cursor shown or hidden by the frames, its shape (and in
// xterm with it whether it blinks, mode 12).
//
// They are given back as they were found: saved first where the terminal can (xterm's XTSAVE,
// which other terminals ignore; the list starts with a number no terminal takes for a scroll
// margin, should one read it without its '?'), and on the way out reset to what terminals start
// with and then restored, which puts back what the user had where the save was understood.
constexpr char kSaveModes[] = "\x1b[?1049;1036;7;25;12;2004s";
constexpr char kSetModes[] = "\x1b[?1049h\x1b[?1036h\x1b[?7l\x1b[?2004h";
// The cursor's shape: an underline, the start-up shape; on the way out the terminal's own
// (which xterm takes as a blinking block, hence the blink restored after it). Not on the Linux
// console, which may read the sequence as something else.
constexpr char kUnderlineCursor[] = "\x1b[4 q";
constexpr char kUsersCursor[] = "\x1b[0 q";
constexpr char kResetModes[] = "\x1b[0m\x1b[?2004l\x1b[?25h\x1b[?7h\x1b[?1036l\x1b[?1049l";
constexpr char kRestoreModes[] = "\x1b[?1049;1036;7;25;12;2004r";

constexpr int kPitClock = 1193180;  // the PC timer's input clock, for KIOCSOUND

void WriteRaw(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing more can be shown
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

int MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

}  // namespace

TerminalBackend::TerminalBackend(int input_fd, int output_fd, Options options)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      options_(std::move(options)),
      writer_(OutputStyle{options_.linux_console, options_.utf8, options_.monochrome,
                          !options_.linux_console}),
      decoder_(options_.escape_timeout_ms, options_.linux_console ? KeyFamily::kLinuxConsole
                                           : options_.rxvt        ? KeyFamily::kRxvt
                                                                  : KeyFamily::kCommon) {
  decoded_.reserve(1024);  // one read's worth of keys, and a settled sequence
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wake_read_ = pipe_fds[0];
    wake_write_ = pipe_fds[1];
  }
  for (const PrinterDevice& device : options_.printer_devices) {
    // O_NONBLOCK only for the open: a parallel port with the printer off must still open.
    const int fd = open(device.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    printer_fd_ = fd;
    printer_usb_ = device.usb;
    break;
  }
  printer_is_file_ = printer_fd_ < 0;

  has_termios_ = tcgetattr(input_fd_, &saved_termios_) == 0;
  InstallSignalHandlers();
  EnterTerminal();
}

TerminalBackend::~TerminalBackend() {
  Restore();
  RemoveSignalHandlers();
  for (int fd : {wake_read_, wake_write_, speaker_fd_, printer_fd_}) {
    if (fd >= 0) close(fd);
  }
}

// ---- Signals ------------------------------------------------------------------------------

void TerminalBackend::InstallSignalHandlers() {
  TerminalBackend* expected = nullptr;
  const bool first = live_backend.compare_exchange_strong(expected, this);
  assert(first && "only one terminal backend may be alive");
  (void)first;
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    const int signal_number = kHandledSignals[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (signal_number) {
      case SIGWINCH:
        action.sa_handler = &TerminalBackend::OnResize;
        action.sa_flags = SA_RESTART;
        break;
      case SIGCONT:
        action.sa_handler = &TerminalBackend::OnContinue;
        action.sa_flags = SA_RESTART;
        break;
      case SIGTSTP:
        action.sa_handler = &TerminalBackend::OnStop;
        action.sa_flags = SA_RESTART;
        break;
      case SIGINT:
      case SIGTERM:
      case SIGHUP:
        action.sa_handler = &TerminalBackend::OnTerminate;
        // Not two of these at once: the first one ends the run.
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGHUP);
        break;
      default:
        action.sa_handler = &TerminalBackend::OnCrash;
        break;
    }
    sigaction(signal_number, &action, &previous_actions_[i]);
  }
}

void TerminalBackend::RemoveSignalHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    sigaction(kHandledSignals[i], &previous_actions_[i], nullptr);
  }
  TerminalBackend* expected = this;
  live_backend.compare_exchange_strong(expected, nullptr);
}

const struct sigaction* TerminalBackend::PreviousAction(int signal_number) const {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    if (kHandledSignals[i] == signal_number) return &previous_actions_[i];
  }
  return nullptr;
}

void TerminalBackend::Wake() {
  const int saved_errno = errno;
  if (wake_write_ >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wake_write_, &byte, 1);  // full: already awake
  }
  errno = saved_errno;
}

void TerminalBackend::OnResize(int) {
  if (TerminalBackend* backend = live_backend.load()) {
    backend->resized_ = 1;
    backend->Wake();
  }
}

void TerminalBackend::OnContinue(int) {
  if (TerminalBackend* backend = live_backend.load()) {
    backend->resumed_ = 1;
    backend->Wake();
  }
}

void TerminalBackend::OnStop(int signal_number) {
  const int saved_errno = errno;
  TerminalBackend* backend = live_backend.load();
  if (backend != nullptr) backend->LeaveTerminal();
  // Stop the way the signal would have stopped us; the SIGCONT handler asks for the terminal
  // back once we run again.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(signal_number, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until SIGCONT
  sigaction(signal_number, &ours, nullptr);
  // Running again, or never stopped (the kernel discards the stop in an orphaned process
  // group): take the terminal back either way.
  if (backend != nullptr) {
    backend->resumed_ = 1;
    backend->Wake();
  }
  errno = saved_errno;
}

void TerminalBackend::OnTerminate(int signal_number) {
  if (TerminalBackend* backend = live_backend.load()) backend->LeaveTerminal();
  _exit(128 + signal_number);
}

void TerminalBackend::OnCrash(int signal_number) {
  TerminalBackend* backend = live_backend.load();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  const struct sigaction* previous = backend ? backend->PreviousAction(signal_number) : nullptr;
  if (backend != nullptr) backend->LeaveTerminal();
  // Hand the signal on (to a sanitizer's handler, say), but never to "ignore": a fault would
  // only come straight back.
  if (previous != nullptr && previous->sa_handler != SIG_IGN) {
    sigaction(signal_number, previous, nullptr);
  } else {
    sigaction(signal_number, &fallback, nullptr);
  }
  raise(signal_number);  // delivered when the handler returns, to the action just set
}

// ---- The terminal's modes -----------------------------------------------------------------

void TerminalBackend::EnterTerminal() {
  // Only what the user left is saved: after a stop from outside the terminal is still ours.
  const bool from_the_user = !raw_active_;
  if (has_termios_) {
    if (from_the_user) tcgetattr(input_fd_, &saved_termios_);
    termios raw = saved_termios_;
    cfmakeraw(&raw);
    // Ctrl+C and Ctrl+Z keep their meaning: the handlers give the terminal back first.
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSADRAIN, &raw);
  }
  if (from_the_user) WriteRaw(output_fd_, kSaveModes, sizeof kSaveModes - 1);
  WriteRaw(output_fd_, kSetModes, sizeof kSetModes - 1);
  if (!options_.linux_console) WriteRaw(output_fd_, kUnderlineCursor, sizeof kUnderlineCursor - 1);
  raw_active_ = 1;
  writer_.Invalidate();
  writer_.CursorShapeIs(CursorShape::kUnderline);
}

void TerminalBackend::LeaveTerminal() {
  if (tone_on_) StopTone();
  if (!raw_active_) return;
  raw_active_ = 0;
  // Fixed strings only: this runs in signal handlers.
  if (!options_.linux_console) WriteRaw(output_fd_, kUsersCursor, sizeof kUsersCursor - 1);
  WriteRaw(output_fd_, kResetModes, sizeof kResetModes - 1);
  WriteRaw(output_fd_, kRestoreModes, sizeof kRestoreModes - 1);
  if (has_termios_) tcsetattr(input_fd_, TCSADRAIN, &saved_termios_);
}

void TerminalBackend::Restore() {
  given_back_ = true;
  LeaveTerminal();
}

// ---- Output -------------------------------------------------------------------------------

void TerminalBackend::WriteAll(std::string_view bytes) {
  WriteRaw(output_fd_, bytes.data(), bytes.size());
}

void TerminalBackend::DrainWakePipe() {
  char drain[64];
  while (read(wake_read_, drain, sizeof drain) > 0) {
  }
}

void TerminalBackend::HandleSignals() {
  if (resumed_) {
    resumed_ = 0;
    // After our own stop the terminal was given back; after a stop from outside it may have
    // been changed by whatever ran meanwhile. Either way, take it again and repaint.
    if (!given_back_) {
      EnterTerminal();
      resized_ = 1;
    }
  }
  if (resized_) {
    resized_ = 0;
    if (raw_active_) CheckSize();
  }
}

void TerminalBackend::CheckSize() {
  winsize size{};
  const bool known = ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
                     size.ws_row > 0;
  writer_.Invalidate();
  if (known && (size.ws_col < kMinimumColumns || size.ws_row < kMinimumRows)) {
    too_small_ = true;
    WriteAll(SizeMessage(size.ws_col, size.ws_row));
    return;
  }
  too_small_ = false;
  one_row_short_ = known && size.ws_row < kScreenRows;
  Repaint();
}

void TerminalBackend::Repaint() {
  if (!has_frame_) return;  // the first frame paints everything anyway
  writer_.Invalidate();
  writer_.OmitRow(one_row_short_ ? RowToOmit(last_frame_) : 0);
  std::string out;
  writer_.Render(last_frame_, out);
  WriteAll(out);
}

void TerminalBackend::Present(const Frame& frame) {
  HandleSignals();
  std::memcpy(last_cells_.data(), frame.cells, kScreenBytes);
  last_frame_ = frame;
  last_frame_.cells = last_cells_.data();
  has_frame_ = true;
  if (too_small_ || !raw_active_) return;
  writer_.OmitRow(one_row_short_ ? RowToOmit(last_frame_) : 0);
  std::string out;
  writer_.Render(last_frame_, out);
  if (!out.empty()) WriteAll(out);
}

// ---- Keys ---------------------------------------------------------------------------------

void TerminalBackend::Pump(int timeout_ms) {
  HandleSignals();
  int wait = timeout_ms;
  if (decoder_.Pending()) {
    const int settle = decoder_.MillisecondsUntilSettled();
    if (wait < 0 || settle < wait) wait = settle;
  }
  pollfd fds[2] = {{input_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  const int ready = poll(fds, 2, wait);
  if (ready < 0) {
    if (errno == EINTR) return;  // a signal: the caller's loop comes back through here
    // The terminal cannot be waited on any more, as if it had hung up.
    Restore();
    _exit(128 + SIGHUP);
  }
  if (fds[1].revents & POLLIN) {
    DrainWakePipe();
    HandleSignals();
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    ReadInput();
  } else if (decoder_.Pending()) {
    SettleDecoder(ready == 0 ? wait : 0);
  }
}

void TerminalBackend::ReadInput() {
  char bytes[256];
  const ssize_t n = read(input_fd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // End of input: the terminal has gone away. Nothing can be asked or shown any more.
    Restore();
    _exit(128 + SIGHUP);
  }
  decoded_.clear();
  decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), decoded_);
  TakeKeys(decoded_);
  quiet_since_ = std::chrono::steady_clock::now();
  quiet_reported_ms_ = 0;
}

void TerminalBackend::SettleDecoder(int waited_ms) {
  // A poll that timed out waited at least its timeout, even when the clock says a little less.
  const int quiet = std::max(MillisecondsSince(quiet_since_), quiet_reported_ms_ + waited_ms);
  if (quiet <= quiet_reported_ms_) return;
  decoded_.clear();
  decoder_.Elapse(quiet - quiet_reported_ms_, decoded_);
  quiet_reported_ms_ = quiet;
  TakeKeys(decoded_);
}

void TerminalBackend::TakeKeys(const std::vector<int>& codes) {
  if (codes.empty()) return;
  if (too_small_) {
    WriteRaw(output_fd_, "\a", 1);
    return;
  }
  codes_.Append(codes);
}

int TerminalBackend::ReadKeyCode() {
  WaitForKey();
  const int code = codes_.front();
  codes_.pop_front();
  return code;
}

void TerminalBackend::WaitForKey() {
  while (!KeyReady()) Pump(-1);
}

bool TerminalBackend::KeyWaiting() {
  if (!KeyReady()) Pump(0);
  return KeyReady();
}

void TerminalBackend::Delay(int milliseconds) {
  // Keys that arrive meanwhile stay with the terminal until the next read.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int left = milliseconds - MillisecondsSince(start);
    if (left <= 0) return;
    pollfd wake{wake_read_, POLLIN, 0};
    const int ready = poll(&wake, 1, left);
    if (ready > 0) {
      DrainWakePipe();
      HandleSignals();
    }
  }
}

// ---- Speaker ------------------------------------------------------------------------------

void TerminalBackend::StartTone(int hertz) {
  if (speaker_ == Speaker::kUnknown) {
    if (ioctl(output_fd_, KIOCSOUND, 0) == 0) {
      speaker_ = Speaker::kConsole;
    } else if ((speaker_fd_ = open(options_.speaker_device.c_str(),
                                   O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0) {
      speaker_ = Speaker::kInputDevice;
    } else {
      speaker_ = Speaker::kBell;
    }
  }
  switch (speaker_) {
    case Speaker::kConsole:
      ioctl(output_fd_, KIOCSOUND, kPitClock / hertz);
      break;
    case Speaker::kInputDevice: {
      input_event event{};
      event.type = EV_SND;
      event.code = SND_TONE;
      event.value = hertz;
      [[maybe_unused]] const ssize_t ignored = write(speaker_fd_, &event, sizeof event);
      break;
    }
    case Speaker::kBell:
      // No tone to make: one bell per tone started after silence.
      if (!tone_on_) WriteRaw(output_fd_, "\a", 1);
      break;
    case Speaker::kUnknown:
      break;
  }
  tone_on_ = 1;
}

void TerminalBackend::StopTone() {
  // Safe in a signal handler: a tone must not outlive the program.
  if (speaker_ == Speaker::kConsole) {
    ioctl(output_fd_, KIOCSOUND, 0);
  } else if (speaker_ == Speaker::kInputDevice) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = 0;
    [[maybe_unused]] const ssize_t ignored = write(speaker_fd_, &event, sizeof event);
  }
  tone_on_ = 0;
}

void TerminalBackend::Sound(int hertz) {
  if (hertz <= 0) {
    NoSound();
    return;
  }
  StartTone(hertz);
}

void TerminalBackend::NoSound() {
  if (tone_on_) StopTone();
}

// ---- Printer ------------------------------------------------------------------------------

namespace {

// An existing printer file is appended to; only a missing one is made, new, so a link left
// dangling under the name never creates a file where it points.
int OpenPrinterFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              0666);
}

}  // namespace

std::uint8_t TerminalBackend::PrinterStatus() {
  if (printer_is_file_) return 0x90;  // not busy, selected, has paper
  int raw = 0;
  if (ioctl(printer_fd_, LPGETSTATUS, &raw) != 0) return 0x08;  // I/O error
  // The port reports "no error" and "acknowledge" inverted.
  auto status = static_cast<std::uint8_t>((raw & 0xF8) ^ 0x48);
  if (printer_usb_) status |= 0x80;
  return status;
}

bool TerminalBackend::PrinterWrite(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (printer_fd_ < 0 && printer_is_file_) printer_fd_ = OpenPrinterFile(options_.printer_file);
  if (printer_fd_ < 0) return false;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(printer_fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::unique_ptr<Backend> MakeTerminalBackend(bool with_printer, std::string printer_file) {
  TerminalBackend::Options options;
  options.printer_file = std::move(printer_file);
  if (!with_printer) {
    options.printer_devices.clear();
    options.printer_file.clear();
  }
  const TerminalEnvironment environment = ReadTerminalEnvironment();
  options.linux_console = environment.linux_console;
  options.rxvt = environment.rxvt;
  options.utf8 = environment.utf8;
  options.monochrome = environment.no_color;
  if (environment.escape_delay_ms) options.escape_timeout_ms = *environment.escape_delay_ms;
  return std::make_unique<TerminalBackend>(STDIN_FILENO, STDOUT_FILENO, std::move(options));
}

}  // namespace platform
