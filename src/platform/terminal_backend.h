// The backend for a real terminal: raw mode and the alternate screen for the length of the run,
// frames written as only what changed, keys decoded from the terminal's byte sequences, the
// speaker and the printer. Built from file descriptors, so a test can hand it a pseudo-terminal.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_writer.h"
#include "platform/key_decoder.h"

namespace platform {

class TerminalBackend : public Backend {
 public:
  struct PrinterDevice {
    std::string path;
    bool usb;  // a USB printer never reports busy
  };

  struct Options {
    // TERM=linux: bright colours as bold, the console's keys, F8 and F10 for Ctrl+F8 and
    // Ctrl+F10 where a screen needs those.
    bool linux_console = false;
    bool rxvt = false;        // TERM=rxvt*: its own Shift+F8 and Shift+F10
    bool utf8 = true;         // else line drawing through the terminal's own set, no UTF-8
    bool monochrome = false;  // NO_COLOR
    int escape_timeout_ms = KeyDecoder::kDefaultEscapeTimeoutMs;
    // Tried in order at start-up; the first that opens for writing is the printer.
    std::vector<PrinterDevice> printer_devices = {{"/dev/lp0", false}, {"/dev/usb/lp0", true}};
    // The printer when no device opens: a file, created by the first write to it.
    std::string printer_file = "LPT1.PRN";
    // The PC speaker as an input device, used when the terminal is not a virtual console.
    std::string speaker_device = "/dev/input/by-path/platform-pcspkr-event-spkr";
  };

  // Takes over the terminal on the descriptors (which stay the caller's): raw mode, the
  // alternate screen, signal handling. Only one may be alive at a time.
  TerminalBackend(int input_fd, int output_fd, Options options);
  TerminalBackend(int input_fd, int output_fd) : TerminalBackend(input_fd, output_fd, Options{}) {}
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const Frame& frame) override;
  int ReadKeyCode() override;
  bool KeyWaiting() override;
  void WaitForKey() override;
  void Delay(int milliseconds) override;
  void Sound(int hertz) override;
  void NoSound() override;
  std::uint8_t PrinterStatus() override;
  bool PrinterWrite(std::string_view bytes) override;
  void Restore() override;
  bool KeymapLacksCtrlF8AndCtrlF10() const override { return options_.linux_console; }

 private:
  enum class Speaker { kUnknown, kConsole, kInputDevice, kBell };
  // Resize, stop and resume; the ending signals; the crashes (SIGQUIT, Ctrl+\, dumps core like
  // one), after which the signal goes on to its previous action.
  static constexpr std::array<int, 12> kHandledSignals = {
      SIGWINCH, SIGCONT, SIGTSTP, SIGINT,  SIGTERM, SIGHUP,
      SIGQUIT,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};

  static void OnResize(int signal_number);
  static void OnContinue(int signal_number);
  static void OnStop(int signal_number);
  static void OnTerminate(int signal_number);
  static void OnCrash(int signal_number);

  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  const struct sigaction* PreviousAction(int signal_number) const;
  void Wake();

  // Raw mode and the alternate screen.
  void EnterTerminal();
  // Gives the terminal back. Safe in a signal handler.
  void LeaveTerminal();

  void DrainWakePipe();
  // Acts on signals that arrived since the last call (resize, resume).
  void HandleSignals();
  void CheckSize();
  void Repaint();
  void WriteAll(std::string_view bytes);

  // Waits up to `timeout_ms` (-1: without limit) for the terminal to send something or a
  // signal to arrive, and takes in what came.
  void Pump(int timeout_ms);
  void ReadInput();
  void SettleDecoder(int waited_ms);
  // Keys typed while the size message shows are not for the hidden screen: a bell, and gone.
  void TakeKeys(const std::vector<int>& codes);
  bool KeyReady() const { return !codes_.empty() && !too_small_; }

  void StartTone(int hertz);
  void StopTone();

  int input_fd_, output_fd_;
  Options options_;
  FrameWriter writer_;
  KeyDecoder decoder_;
  // Fixed room, taken before the program measures its memory: typing never grows the heap.
  class KeyQueue {
   public:
    bool empty() const { return size_ == 0; }
    int front() const { return codes_[head_]; }
    void pop_front() {
      head_ = (head_ + 1) % codes_.size();
      --size_;
    }
    // Keys beyond the room are dropped (a paste of thousands of keys).
    void Append(const std::vector<int>& codes) {
      for (int code : codes) {
        if (size_ == codes_.size()) return;
        codes_[(head_ + size_) % codes_.size()] = code;
        ++size_;
      }
    }

   private:
    std::array<int, 4096> codes_{};
    std::size_t head_ = 0, size_ = 0;
  };
  KeyQueue codes_;
  std::vector<int> decoded_;
  std::chrono::steady_clock::time_point quiet_since_;  // the last byte of a pending sequence
  int quiet_reported_ms_ = 0;                          // of that quiet time, told to the decoder

  bool has_termios_ = false;
  termios saved_termios_{};
  volatile sig_atomic_t raw_active_ = 0;
  bool given_back_ = false;  // Restore() was called: the terminal is not taken again
  volatile sig_atomic_t resized_ = 1;  // the size is checked before the first frame
  volatile sig_atomic_t resumed_ = 0;
  // The self-pipe that wakes a wait on a signal (poll skips it, should it be missing).
  int wake_read_ = -1, wake_write_ = -1;
  std::array<struct sigaction, kHandledSignals.size()> previous_actions_{};

  std::array<std::uint8_t, kScreenBytes> last_cells_{};
  Frame last_frame_{};
  bool has_frame_ = false;
  bool too_small_ = false;
  bool one_row_short_ = false;  // 80 x 24: the picture leaves a row out

  Speaker speaker_ = Speaker::kUnknown;
  int speaker_fd_ = -1;
  volatile sig_atomic_t tone_on_ = 0;

  int printer_fd_ = -1;
  bool printer_usb_ = false;
  bool printer_is_file_ = false;
};

// The terminal backend on standard input and output, set up as the environment asks
// (TERM, ESCDELAY, the locale, NO_COLOR), for the programs' main(). Without a printer no device
// is opened and no printer file is ever made; `printer_file` is where a printout goes when
// there is no printer device.
std::unique_ptr<Backend> MakeTerminalBackend(bool with_printer = true,
                                             std::string printer_file = "LPT1.PRN");

}  // namespace platform
