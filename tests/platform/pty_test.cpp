// The terminal backend on pseudo-terminals: the probe program run as a child under a pty of its
// own (keys sent as xterm sequences, the picture read back through a terminal model, signals,
// exit paths), and the backend in this process over a pty for timing, speaker and printer.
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

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal_backend.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Clock;
using testing_support::kPatience;
using testing_support::PtyRun;
using testing_support::ReadSome;
using testing_support::SameSettings;
using terminal_model::Terminal;

// The probe program with one argument, or none.
struct ProbeRun : PtyRun {
  struct Setup {
    std::string argument;
    int columns = 80, rows = 25;
    bool terminal_saves_modes = true;
  };
  explicit ProbeRun(Setup setup)
      : PtyRun(PtyRun::Setup{PTY_PROBE_PATH,
                             setup.argument.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{setup.argument},
                             "", setup.columns, setup.rows, {},
                             std::string(testing_support::kUsersTerminal),
                             setup.terminal_saves_modes}) {}
};

// Every private mode the program sets (the alternate screen, Alt as ESC, autowrap, the cursor's
// visibility and blink, bracketed paste), saved as the terminal is taken and restored last.
constexpr std::string_view kSaveModes = "\x1b[?1049;1036;7;25;12;2004s";
constexpr std::string_view kRestoreModes = "\x1b[?1049;1036;7;25;12;2004r";

// Tests the alternate screen, two opposite corners and the title, so that a picture still being
// drawn does not pass. Used as the condition for ReadUntil, which means it runs on half-read
// output as well.
bool ShowsBox(const Terminal& terminal) {
  return terminal.alternate_screen() && terminal.Glyph(20, 5) == U'\u2554' &&
         terminal.Glyph(60, 9) == U'\u255D' && terminal.Shows("Terminal probe");
}

// What every way out must leave: the terminal's modes as the program found them (the normal
// screen, the cursor shown and shaped as the user has it, Alt keys and pastes as they were), the
// colours reset and the pty's settings as they were. The bytes: the modes saved before the
// first one was set, the underline start-up cursor, and on the way out the user's cursor, then
// the modes restored, the last thing sent.
void ExpectRestored(const ProbeRun& run) {
  EXPECT_EQ(run.terminal().modes(), run.initial_modes());
  EXPECT_FALSE(run.terminal().alternate_screen());
  EXPECT_EQ(run.terminal().attribute(), 0x07) << "colours not reset";
  EXPECT_TRUE(SameSettings(run.settings(), run.initial_settings()))
      << "terminal settings not restored";
  const std::string& out = run.output();
  EXPECT_LT(out.find(kSaveModes), out.find("\x1b[?1049h"));
  EXPECT_LT(out.find(kSaveModes), out.find("\x1b[4 q"));
  EXPECT_LT(out.rfind("\x1b[0 q"), out.rfind(kRestoreModes));
  EXPECT_TRUE(out.ends_with(kRestoreModes)) << "the restore is not the last thing sent";
}

TEST(ProbeOnPty, DrawsTheBoxAndDecodesXtermKeys) {
  ProbeRun run({});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(ShowsBox));
  const Terminal& screen = run.terminal();
  EXPECT_TRUE(screen.unknown().empty()) << screen.unknown().front();
  EXPECT_TRUE(screen.meta_sends_escape());
  EXPECT_TRUE(screen.bracketed_paste());
  EXPECT_EQ(screen.cursor_shape(), 4) << "the start-up underline";
  EXPECT_FALSE(screen.cursor_visible());
  struct Corner {
    int column, row;
    char32_t glyph;
  };
  for (const Corner& c : {Corner{20, 5, U'\u2554'}, Corner{40, 5, U'\u2550'},
                          Corner{60, 5, U'\u2557'}, Corner{20, 7, U'\u2551'},
                          Corner{20, 9, U'\u255A'}, Corner{60, 9, U'\u255D'}}) {
    EXPECT_EQ(screen.Glyph(c.column, c.row), c.glyph) << c.column << "," << c.row;
    EXPECT_EQ(screen.Attribute(c.column, c.row), 0x4F) << c.column << "," << c.row;
  }
  EXPECT_EQ(screen.Glyph(22, 7), U'T');
  EXPECT_EQ(screen.Attribute(22, 7), 0x40);
  EXPECT_EQ(screen.Attribute(50, 8), 0x40);

  struct Key {
    const char* name;
    const char* bytes;
    const char* shown;
  };
  const Key keys[] = {
      {"F10", "\x1b[21~", "KEY 0 68"},          {"Ctrl+F10", "\x1b[21;5~", "KEY 0 103"},
      {"Shift+F7", "\x1b[18;2~", "KEY 0 90"},   {"Ctrl+F8", "\x1b[19;5~", "KEY 0 101"},
      {"Up, application mode", "\x1bOA", "KEY 0 72"}, {"Alt+X", "\x1bx", "KEY 0 45"},
      {"Enter", "\r", "KEY 13"},               {"Backspace", "\x7f", "KEY 8"},
  };
  for (const Key& key : keys) {
    run.Send(key.bytes);
    EXPECT_TRUE(run.ReadUntil([&](const Terminal& t) { return t.Shows(key.shown); }))
        << key.name << ": row 20 shows " << run.terminal().RowText(20);
  }
  run.Send("\x1b");  // a lone Esc, with nothing after it, ends the probe
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectRestored(run);
}

TEST(ProbeOnPty, IdleWaitUsesNoCpu) {
  ProbeRun run({});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(ShowsBox));
  run.Resize(100, 30);  // the wait goes on idle after a signal has woken it, too
  // Lets the repaint after the resize finish, so that its cost falls before the first reading.
  run.ReadFor(200ms);
  const auto before = run.CpuTime();
  // A wait built on a busy loop would use up to two seconds of processor time here. Only the
  // difference between the two readings counts, so start-up is not included.
  run.ReadFor(2000ms);
  const auto used = run.CpuTime() - before;
  EXPECT_LT(used.count(), 20) << "CPU time while waiting for a key";
  run.Send("q");
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ProbeOnPty, RuntimeErrorIsReportedAfterTheTerminalIsRestored) {
  ProbeRun run({.argument = "error"});
  ASSERT_TRUE(run.started());
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101) << status;
  // Compared whole, so neither a stray escape sequence nor a second message may get into the error
  // output.
  EXPECT_EQ(run.ErrorOutput(), "Runtime error 101: disk write error (TEST.DAT)\n");
  ExpectRestored(run);
}

TEST(ProbeOnPty, EndingSignalsRestoreTheTerminal) {
  struct Case {
    const char* name;
    int signal_number;  // sent with kill(), or 0
    const char* typed;  // sent as keys
    int status;
  };
  // The expected status is 128 plus the signal number, as shells report it: 15 gives 143, 1 gives
  // 129, 2 gives 130. Ctrl+C as a key has to end the program with the same status as SIGINT.
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "", 143},
      {"SIGHUP", SIGHUP, "", 129},
      {"SIGINT", SIGINT, "", 130},
      {"Ctrl+C typed", 0, "\x03", 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeRun run({});
    ASSERT_TRUE(run.started());
    // The signal must not be sent sooner: before its handlers are in place the child would be
    // killed by the default action and would report no exit status.
    ASSERT_TRUE(run.ReadUntil(ShowsBox));
    if (c.signal_number != 0) kill(run.pid(), c.signal_number);
    run.Send(c.typed);
    int status = 0;
    ASSERT_TRUE(run.WaitForExit(status));
    // The program has to end by a normal exit with that status. Death by the signal itself would
    // make WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
    ExpectRestored(run);
  }
}

// Stopped and continued from outside (SIGSTOP cannot be caught), the program takes the
// terminal again but does not save its own modes over the user's.
TEST(ProbeOnPty, AStopFromOutsideKeepsTheUsersModesForTheEnd) {
  ProbeRun run({});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(ShowsBox));
  kill(run.pid(), SIGSTOP);
  ASSERT_TRUE(run.WaitForStop());
  const std::size_t stopped_at = run.output().size();
  kill(run.pid(), SIGCONT);
  run.Send("\x1b[21~");
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Shows("KEY 0 68"); }));
  EXPECT_EQ(run.output().find(kSaveModes, stopped_at), std::string::npos);
  run.Send("q");
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  ExpectRestored(run);
}

// Where the terminal cannot save its modes, the way out resets them to what terminals start
// with, and the cursor to the user's own.
TEST(ProbeOnPty, ATerminalWithoutModeSavesGetsTheModesReset) {
  ProbeRun run({.argument = "", .columns = 80, .rows = 25, .terminal_saves_modes = false});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(ShowsBox));
  run.Send("q");
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_EQ(run.terminal().modes(), terminal_model::Modes{});
}

TEST(ProbeOnPty, CrashRestoresTheTerminalAndStillDies) {
  ProbeRun run({.argument = "crash"});
  ASSERT_TRUE(run.started());
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  // The reverse of the ending signals: after the clean-up the process must still die of SIGABRT,
  // so that whoever started it sees a crash and not an ordinary exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  ExpectRestored(run);
}

TEST(ProbeOnPty, SuspendGivesTheTerminalBackAndResumeRepaints) {
  ProbeRun run({});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(ShowsBox));
  kill(run.pid(), SIGTSTP);
  ASSERT_TRUE(run.WaitForStop());
  ExpectRestored(run);

  const std::size_t stopped_at = run.output().size();
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.ReadUntil(ShowsBox)) << "no repaint after resume";
  EXPECT_TRUE(run.terminal().meta_sends_escape());
  EXPECT_TRUE(run.terminal().bracketed_paste());
  EXPECT_EQ(run.terminal().cursor_shape(), 4);
  EXPECT_NE(run.output().find(kSaveModes, stopped_at), std::string::npos)
      << "the modes the shell left are not saved again";
  run.Send("\x1b[21~");
  EXPECT_TRUE(run.ReadUntil([](const Terminal& t) { return t.Shows("KEY 0 68"); }))
      << "keys after resume";
  run.Send("q");
  int status = 0;
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectRestored(run);
}

// The rows that show something, trimmed and joined by one space: a wrapped message as one line.
std::string ShownText(const Terminal& terminal) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string line = terminal.RowText(row);
    // For a row of blanks the search finds nothing and returns npos, so this erases the entire
    // line. The next erase then starts at npos + 1, which is 0, and does no harm on an empty
    // string.
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

// The text has to match the program's message to the letter, joined into one line: at 60 x 20 it
// has 71 characters and must wrap, at 79 columns it fits on one row.
std::string SizeMessageFor(int columns, int rows) {
  return "This program needs a terminal of at least 80 x 24; this one is " +
         std::to_string(columns) + " x " + std::to_string(rows) + ".";
}

TEST(ProbeOnPty, SmallTerminalSaysSoFittedToItAndDiscardsKeysWithABell) {
  ProbeRun run({.argument = "", .columns = 60, .rows = 20});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(
      [](const Terminal& t) { return ShownText(t) == SizeMessageFor(60, 20); }));
  // Wrapped at a space within the 60 columns, each line centred, the lines mid-window.
  for (int row = 1; row <= 25; ++row) {
    const std::string line = run.terminal().RowText(row);
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(' ');
    SCOPED_TRACE(line);
    EXPECT_LT(last, 60u);
    // Compares the blank columns on the left, first, with those on the right, 60 - 1 - last. When
    // they cannot be equal the left side has one less: a line of 41 characters leaves 19, with 9
    // on the left and 10 on the right. The next check sets the other bound.
    EXPECT_LE(first, 60 - 1 - last);
    EXPECT_GE(first + 1, 60 - 1 - last);
    EXPECT_GE(row, 9);
    EXPECT_LE(row, 11);
  }
  // Counted before the key is sent, so the increase awaited below comes after it.
  int bells = run.terminal().bells();
  run.Send("x");
  ASSERT_TRUE(run.ReadUntil([bells](const Terminal& t) { return t.bells() > bells; }));
  // Enough rows but one column too few, so the width alone must keep the message up, with the new
  // size in it.
  run.Resize(79, 30);
  ASSERT_TRUE(run.ReadUntil(
      [](const Terminal& t) { return ShownText(t) == SizeMessageFor(79, 30); }));

  run.Resize(100, 30);
  ASSERT_TRUE(run.ReadUntil(ShowsBox)) << "no repaint once large enough";
  // Absence cannot be waited for, so a wrongly kept key gets this long to show itself.
  run.ReadFor(200ms);
  EXPECT_FALSE(run.terminal().Shows("KEY")) << "a key typed behind the message was applied";
  EXPECT_FALSE(run.terminal().Shows("This program needs"));

  // 'q' typed while the screen is hidden does not end the program; typed afterwards it does.
  run.Resize(79, 24);
  ASSERT_TRUE(run.ReadUntil(
      [](const Terminal& t) { return ShownText(t) == SizeMessageFor(79, 24); }));
  bells = run.terminal().bells();
  run.Send("q");
  // The bell shows that the q has been handled. Asking whether the child has exited before that
  // could pass merely because the key was still unread.
  ASSERT_TRUE(run.ReadUntil([bells](const Terminal& t) { return t.bells() > bells; }));
  int status = 0;
  ASSERT_FALSE(run.Exited(status)) << "ended by a key typed while the screen was hidden";
  run.Resize(80, 24);  // large enough: blank row 1 is left out, the box moves up one
  // ShowsBox looks for the corner in row 5 and would not match here, as the box now begins in row
  // 4.
  ASSERT_TRUE(run.ReadUntil([](const Terminal& t) {
    return t.Glyph(20, 4) == U'\u2554' && t.Shows("Terminal probe");
  }));
  run.Send("q");
  ASSERT_TRUE(run.WaitForExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The backend in this process, over a pty whose other end the test holds.
class BackendOnPty : public testing::Test {
 protected:
  void SetUp() override {
    // The test plays the terminal on the master side, and the backend gets the slave side as both
    // input and output. A failed assertion here keeps the test body from running on descriptors of
    // -1.
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave_, &initial_settings_);
    alarm(30);  // a backend that blocks for good fails the test instead of hanging it
  }
  void TearDown() override {
    // Cancels the alarm, which would otherwise go off during a later test. SIGALRM ends the whole
    // process by default, not just one test.
    alarm(0);
    // The backends are local to the test bodies, so they are destroyed while these descriptors are
    // still open and can restore the settings.
    close(master_);
    close(slave_);
  }

  // Keeps the tests off real hardware: with no printer devices the output goes to a file in the
  // temporary directory, and the speaker path does not exist, which leaves the bell.
  platform::TerminalBackend::Options Quiet() const {
    platform::TerminalBackend::Options options;
    options.printer_devices = {};
    options.printer_file = (directory_.path() / "LPT1.PRN").string();
    options.speaker_device = (directory_.path() / "no-speaker").string();
    return options;
  }

  // Everything the backend has written so far.
  std::string Output() {
    // Reads until nothing more comes. The bytes are used up by this, so a second call returns only
    // what was written since.
    std::string bytes;
    while (ReadSome(master_, bytes, 50)) {
    }
    return bytes;
  }

  void Type(std::string_view bytes) {
    [[maybe_unused]] const ssize_t ignored = write(master_, bytes.data(), bytes.size());
  }

  testing_support::TempDir directory_;
  int master_ = -1, slave_ = -1;
  termios initial_settings_{};
};

TEST_F(BackendOnPty, LoneEscapeComesAfterTheTimeoutAndSplitSequencesJoin) {
  auto options = Quiet();
  options.escape_timeout_ms = 150;
  platform::TerminalBackend backend(slave_, slave_, options);
  Type("\x1b");
  // The clock starts after the write, so the lower bound is 100 ms instead of the full 150, to
  // leave room for that gap.
  const auto start = Clock::now();
  EXPECT_EQ(backend.ReadKeyCode(), 27);
  EXPECT_GE(Clock::now() - start, 100ms) << "Esc delivered before the timeout";

  Type("\x1b[2");
  // Well inside the 150 ms, so the half sequence is still waiting for its end and has not been
  // settled as typed keys.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(backend.KeyWaiting()) << "half a sequence is not a key yet";
  Type("1~");
  // An extended key takes two reads, first 0 and then the scan code. Together the two parts typed
  // are "\x1b[21~", F10.
  EXPECT_EQ(backend.ReadKeyCode(), 0);
  EXPECT_EQ(backend.ReadKeyCode(), platform::scan::kF10);
}

TEST_F(BackendOnPty, DelayKeepsItsTimeAndLeavesKeysQueued) {
  platform::TerminalBackend backend(slave_, slave_, Quiet());
  auto start = Clock::now();
  EXPECT_FALSE(backend.KeyWaiting());
  EXPECT_LT(Clock::now() - start, 50ms) << "KeyWaiting blocked";

  Type("ab");
  start = Clock::now();
  backend.Delay(150);
  // Both keys are there before the delay begins, so a delay that waits for input would return at
  // once.
  EXPECT_GE(Clock::now() - start, 150ms) << "a key cut the delay short";
  EXPECT_TRUE(backend.KeyWaiting());
  EXPECT_EQ(backend.ReadKeyCode(), 'a');
  EXPECT_EQ(backend.ReadKeyCode(), 'b');
  EXPECT_FALSE(backend.KeyWaiting());
}

TEST_F(BackendOnPty, WithoutASpeakerEachToneRingsTheBellOnce) {
  platform::TerminalBackend backend(slave_, slave_, Quiet());
  // Throws away what the backend wrote when it started, so only the tones are counted.
  Output();
  backend.Sound(800);  // a falling tone: one bell
  // A change of pitch while a tone sounds is still the same tone and rings nothing. Only NoSound
  // makes the next Sound ring again, and calling it twice changes nothing, so the total is two.
  backend.Sound(700);
  backend.Sound(600);
  backend.NoSound();
  backend.NoSound();
  backend.Sound(800);  // a beep: one bell
  backend.Delay(15);
  backend.NoSound();
  const std::string output = Output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 2) << output;
}

TEST_F(BackendOnPty, PrinterFileIsCreatedByTheFirstWriteAndAppended) {
  const auto file = directory_.path() / "LPT1.PRN";
  {
    platform::TerminalBackend backend(slave_, slave_, Quiet());
    EXPECT_EQ(backend.PrinterStatus(), 0x90);
    // Making the backend and asking for the printer status must both leave the directory empty.
    EXPECT_FALSE(std::filesystem::exists(file)) << "created before anything was printed";
    EXPECT_TRUE(backend.PrinterWrite("first\r\n"));
  }
  {
    // The first backend is gone by now, so this one finds an existing file and has to add to it
    // instead of truncating it.
    platform::TerminalBackend backend(slave_, slave_, Quiet());
    EXPECT_TRUE(backend.PrinterWrite("second\r\n"));
  }
  std::ifstream in(file, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "first\r\nsecond\r\n");

  auto unwritable = Quiet();
  // The directory in this path does not exist, so the file cannot be created and the write has to
  // report that with false.
  unwritable.printer_file = (directory_.path() / "missing" / "LPT1.PRN").string();
  platform::TerminalBackend backend(slave_, slave_, unwritable);
  EXPECT_FALSE(backend.PrinterWrite("lost\r\n"));
}

// A link left dangling under the printer file's name is never followed to create its target.
TEST_F(BackendOnPty, APrinterFileLinkThatPointsNowhereIsNotFollowed) {
  const auto target = directory_.path() / "elsewhere.txt";
  auto options = Quiet();
  // The link may be made although its target does not exist. Opening such a name with plain
  // O_CREAT would create the target, which the last check rules out.
  std::filesystem::create_symlink(target, options.printer_file);
  platform::TerminalBackend backend(slave_, slave_, options);
  EXPECT_FALSE(backend.PrinterWrite("lost\r\n"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(BackendOnPty, APrinterDeviceThatOpensIsUsedInsteadOfTheFile) {
  auto options = Quiet();
  // The first device is missing and the second opens, so the list has to be tried past a failure
  // before the file is considered.
  options.printer_devices = {{(directory_.path() / "no-lp0").string(), false},
                             {"/dev/null", true}};
  platform::TerminalBackend backend(slave_, slave_, options);
  EXPECT_TRUE(backend.PrinterWrite("to the device\r\n"));
  EXPECT_FALSE(std::filesystem::exists(directory_.path() / "LPT1.PRN"));
}

TEST_F(BackendOnPty, GivesTheTerminalBackOnceAndThenStaysAway) {
  Terminal terminal;
  std::array<std::uint8_t, platform::kScreenBytes> cells{};
  // The first picture holds no 'Z', so one found in the later output can only come from the second
  // picture.
  cells.fill(0x41);
  {
    platform::TerminalBackend backend(slave_, slave_, Quiet());
    // The inner block ends the backend's life before the output is examined, so its destructor
    // counts as one more chance to restore the terminal after the two explicit calls.
    backend.Present(platform::Frame{cells.data(), 1, 1, false});
    terminal.Feed(Output());
    EXPECT_TRUE(terminal.alternate_screen());
    termios raw{};
    tcgetattr(slave_, &raw);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO)) << "not in raw mode";

    backend.Restore();
    backend.Restore();
    cells[0] = 'Z';
    backend.Present(platform::Frame{cells.data(), 1, 1, true});
  }
  const std::string after = Output();
  terminal.Feed(after);
  // The first and the last match are the same when the sequence occurs once, or not at all; the
  // check for the alternate screen below rules out the latter.
  EXPECT_EQ(after.find("\x1b[?1049l"), after.rfind("\x1b[?1049l")) << "left twice";
  EXPECT_EQ(after.find('Z'), std::string::npos) << "painted after giving the terminal back";
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.cursor_visible());
  termios now{};
  tcgetattr(slave_, &now);
  EXPECT_TRUE(SameSettings(now, initial_settings_));
}

}  // namespace
