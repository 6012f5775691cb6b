// The three entry screens on a headless console, in a data directory laid out with the default
// files: the toolkit started, the image store ready, the status line and every form built, and
// the race data blank. Readers for what the screens showed: the alert boxes in order and the
// boxes that were edited in turn.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "entry/dog_screen.h"
#include "entry/edit_pass.h"
#include "entry/form_tables.h"
#include "entry/pp_form.h"
#include "entry/pp_screen.h"
#include "entry/race_in_memory.h"
#include "entry/race_info_screen.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "platform/headless_backend.h"
#include "platform/key_decoder.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/entry_objects.h"
#include "support/frames.h"
#include "support/handicapper_session.h"
#include "support/started_toolkit.h"

namespace entry_testing {

namespace scan = platform::scan;

inline constexpr int kEnter = 13;
inline constexpr int kBackspace = 8;
inline constexpr std::uint8_t kHighlight = 0 + 16 * 7;  // black on light grey

class EntryScreensTest : public ::testing::Test {
 protected:
  testing_support::DataDirectorySession data;
  testing_support::HeadlessSession& session = data.session;
  testing_support::StartedToolkit toolkit;

  void SetUp() override {
    TheStatusLine = std::make_unique<StatusLine>();
    BuildRaceInfoForm();
    BuildDogForm();
    BuildPostPanel();
    BuildPPForm();
    TheRace.Header = race::BlankRaceInfo();
    for (int slot = 1; slot <= race::kDogSlots; ++slot) TheRace.Dogs[slot] = race::BlankDogEntry();
    TheRace.TrackRecordValue = 0;
    TheRace.DogCount = 0;
    TheRace.CurrentDog = 1;
    LastKey = -1;
  }

  void TearDown() override {
    testing_support::DestroyEntryObjects();
    TheStatusLine.reset();
  }

  void Keys(const std::vector<int>& codes) { session.Keys(codes); }

  // Runs a screen that must not return before the key script runs out.
  template <typename Screen>
  void RunUntilKeysRunOut(Screen screen) {
    EXPECT_THROW(screen(), platform::KeyScriptExhausted);
  }

  // The three lines of every alert box shown, in order, trimmed of the blanks that centre them.
  std::vector<std::array<std::string, 3>> Alerts() const {
    std::vector<std::array<std::string, 3>> alerts;
    for (const auto& frame : session.backend.Frames()) {
      if (testing_support::CellChar(frame.cells, 25, 11) != 201 ||
          testing_support::CellChar(frame.cells, 55, 15) != 188) {
        continue;
      }
      std::array<std::string, 3> lines;
      for (int i = 0; i < 3; ++i) {
        lines[i] = Trimmed(testing_support::CellsText(frame.cells, 12 + i, 26, 54));
      }
      if (!lines[0].empty()) alerts.push_back(lines);  // a notice has only its middle line
    }
    return alerts;
  }
  std::vector<std::string> AlertFirstLines() const {
    std::vector<std::string> lines;
    for (const auto& alert : Alerts()) lines.push_back(alert[0]);
    return lines;
  }
  int Beeps() const { return session.Beeps(); }

  // The item of the box shown highlighted in each recorded frame, in order; a frame with no
  // highlighted box (a box on top, a list) adds nothing.
  template <std::size_t N>
  std::vector<int> Visited(const FormTable<N>& table) const {
    std::vector<int> items;
    for (const auto& frame : session.backend.Frames()) {
      for (int item = 1; item <= FormTable<N>::kItems; ++item) {
        const Field* box = table[item].get();
        if (testing_support::CellAttr(frame.cells, box->X, box->Y) == kHighlight &&
            testing_support::CellAttr(frame.cells, box->X + box->Width - 1, box->Y) == kHighlight) {
          items.push_back(item);
          break;
        }
      }
    }
    return items;
  }
  // The box being edited when the key script ran out.
  template <std::size_t N>
  int LastVisited(const FormTable<N>& table) const {
    const std::vector<int> items = Visited(table);
    return items.empty() ? 0 : items.back();
  }

  static std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  template <std::size_t N>
  static std::string CaptionOf(const FormTable<N>& table, int item) {
    return table[item]->GetCaption().str();
  }
};

}  // namespace entry_testing
