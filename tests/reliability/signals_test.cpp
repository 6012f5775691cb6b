// Signals to the real handicapper in the middle of an edit, under a pseudo-terminal whose other
// end plays the shell: the ending signals give the terminal back before the program goes, a
// suspension gives it back and the resumption takes it again and repaints, and a terminal too
// small for the screen says so until it is large enough again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <memory>
#include <string>

#include "data_layout/data_layout.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::PtyRun;
using testing_support::Terminal;

// The race info screen waiting in its first box, the date: cursor shown there.
bool EditingTheDate(const Terminal& t) {
  return t.alternate_screen() && t.Shows(" RACE INFO ") && t.Shows("  DATE  ") &&
         t.cursor_visible() && t.cursor_row() == 11 && t.cursor_column() >= 8 &&
         t.cursor_column() <= 15;
}

// handicapper started in a fresh data directory and taken to the race info screen.
class OnTheRaceInfoScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_layout::LayOutDataDirectory(data_.path().string()));
    Start();
  }

  void Start() {
    run_ = std::make_unique<PtyRun>(PtyRun::Setup{HANDICAPPER_PATH, {}, data_.path().string()});
    ASSERT_TRUE(run_->started());
    ASSERT_TRUE(run_->ReadUntil([](const Terminal& t) { return t.Shows(" Exit "); }));
    run_->Send("\r");  // " Enter Data "
    ASSERT_TRUE(run_->ReadUntil(EditingTheDate)) << "never editing the date";
  }

  // The terminal as the shell had it: settings, its modes (the normal screen, the cursor, Alt
  // keys and pastes as the user had them), the colours.
  void ExpectGivenBack() const {
    const Terminal& t = run_->terminal();
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_EQ(t.modes(), run_->initial_modes());
    EXPECT_EQ(t.attribute(), 0x07) << "colours not reset";
    EXPECT_TRUE(testing_support::SameSettings(run_->settings(), run_->initial_settings()))
        << "terminal settings not restored";
  }

  void ExpectEndedBy(int signal_number) {
    int status = -1;
    ASSERT_TRUE(run_->WaitForExit(status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal_number) << status;
    ExpectGivenBack();
    EXPECT_TRUE(run_->terminal().unknown().empty()) << run_->terminal().unknown().front();
  }

  testing_support::TempDir data_;
  std::unique_ptr<PtyRun> run_;
};

TEST_F(OnTheRaceInfoScreen, EndingSignalsGiveTheTerminalBackAndEndWith128PlusTheSignal) {
  struct Case {
    const char* name;
    int signal_number;  // sent with kill(), or 0 when typed
    const char* typed;
    int ends_as;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, "", SIGTERM},
      {"SIGHUP", SIGHUP, "", SIGHUP},
      {"SIGINT", SIGINT, "", SIGINT},
      {"Ctrl+C typed", 0, "\x03", SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (run_ == nullptr) Start();  // each case on a program of its own
    ASSERT_FALSE(HasFatalFailure());
    if (c.signal_number != 0) kill(run_->pid(), c.signal_number);
    run_->Send(c.typed);
    ExpectEndedBy(c.ends_as);
    run_.reset();
  }
}

TEST_F(OnTheRaceInfoScreen, SuspendGivesTheTerminalBackAndResumeRepaintsTheEdit) {
  run_->Send("1222");
  ASSERT_TRUE(run_->ReadUntil([](const Terminal& t) { return t.Shows("00/12/22"); }));
  const int column = run_->terminal().cursor_column();

  kill(run_->pid(), SIGTSTP);
  ASSERT_TRUE(run_->WaitForStop()) << "did not stop";
  ExpectGivenBack();

  kill(run_->pid(), SIGCONT);
  ASSERT_TRUE(run_->ReadUntil(
      [](const Terminal& t) { return EditingTheDate(t) && t.Shows("00/12/22"); }))
      << "no repaint after resume";
  EXPECT_EQ(run_->terminal().cursor_column(), column);
  EXPECT_TRUE(run_->terminal().meta_sends_escape());
  run_->Send("26");  // the edit goes on where it was
  EXPECT_TRUE(run_->ReadUntil([](const Terminal& t) { return t.Shows("12/22/26"); }))
      << "keys after resume";

  kill(run_->pid(), SIGTERM);
  ExpectEndedBy(SIGTERM);
}

TEST_F(OnTheRaceInfoScreen, TooSmallATerminalSaysSoAndTheEditComesBackAtFullSize) {
  run_->Send("1222");
  ASSERT_TRUE(run_->ReadUntil([](const Terminal& t) { return t.Shows("00/12/22"); }));
  const int column = run_->terminal().cursor_column();

  run_->Resize(60, 20);
  ASSERT_TRUE(run_->ReadUntil([](const Terminal& t) {
    return t.Shows("This program needs a terminal of at least 80 x 24; this one") &&
           t.Shows("is 60 x 20.");
  })) << "no size message";
  EXPECT_FALSE(run_->terminal().Shows(" RACE INFO "));
  // A key typed behind the message rings the bell and never reaches the hidden date box.
  const int bells = run_->terminal().bells();
  run_->Send("5");
  ASSERT_TRUE(run_->ReadUntil([bells](const Terminal& t) { return t.bells() > bells; }));

  run_->Resize(80, 25);
  ASSERT_TRUE(run_->ReadUntil([](const Terminal& t) {
    return EditingTheDate(t) && t.Shows("00/12/22") && !t.Shows("This program needs");
  })) << "no repaint at full size";
  EXPECT_EQ(run_->terminal().cursor_column(), column);
  run_->Send("26");
  EXPECT_TRUE(run_->ReadUntil([](const Terminal& t) { return t.Shows("12/22/26"); }))
      << "keys after the resize";

  kill(run_->pid(), SIGTERM);
  ExpectEndedBy(SIGTERM);
}

}  // namespace
