#include "entry/pp_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/field_kinds.h"
#include "entry/distance_pick.h"
#include "entry/edit_pass.h"
#include "entry/form_tables.h"
#include "entry/race_in_memory.h"
#include "entry/race_info_screen.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "platform/platform.h"
#include "screen/image_store.h"
#include "screen/placement.h"

std::unique_ptr<Panel> PostPanel;

namespace {

constexpr std::int16_t kLine = race::kPPFormColumns;  // items from one line to the next
constexpr std::int16_t kItems = kPPFormRows * race::kPPFormColumns;
constexpr int kBlack = 0, kLightGrey = 7;

enum PPColumn : std::int16_t {
  kDate = 1, kTimeCode, kTrack, kDistance, kWinnerTime, kWeight, kPost, kOffCall, kEighthCall,
  kEighthLengths, kStretchCall, kStretchLengths, kFinish, kFinishLengths, kActualTime, kOdds,
  kGrade, kComment, kTrackPosition
};

// The columns the rating uses, in the order the column method visits them with critical data
// entry on; from the last one it starts again at the first.
constexpr std::array<std::int16_t, 10> kCriticalColumns = {
    kDate, kTrack, kDistance, kPost, kOffCall, kEighthCall, kStretchCall, kFinish, kActualTime,
    kGrade};

constexpr std::int16_t LineOf(std::int16_t item) { return (item - 1) / kLine + 1; }
constexpr std::int16_t ColumnOf(std::int16_t item) { return (item - 1) % kLine + 1; }

constexpr std::array<BoxCheck, 9> kChecks = {{
    {kTrack, CaptionPasses<IsKnownTrack>, race::kPPTrackAlert},
    {kDistance, CaptionPasses<race::IsRaceDistance>, race::kPPDistanceAlert},
    {kPost, CaptionPasses<race::IsPosition>, race::kPPPostAlert},
    {kOffCall, CaptionPasses<race::IsPosition>, race::kPPOffCallAlert},
    {kEighthCall, CaptionPasses<race::IsPosition>, race::kPPEighthCallAlert},
    {kStretchCall, CaptionPasses<race::IsPosition>, race::kPPStretchCallAlert},
    {kFinish, CaptionPasses<race::IsPosition>, race::kPPFinishAlert},
    {kGrade, CaptionPasses<race::IsValidGrade>, race::kPPGradeAlert},
    {kActualTime, CaptionPasses<race::IsRunningTime>, race::kPPRunningTimeAlert},
}};

// F3, F5, F9, Shift+F7 and Ctrl+F8 are not listed, so the cursor stays on its box while Act does
// their work. F6 goes to item (3 - 1) * 19 + 9 = 47.
constexpr KeyMove kMoves[] = {
    {KeyFilled, Goes::ByEntryStep},
    {KeyEnter, Goes::ByEntryStep},
    {KeyUp, Goes::By, -kLine},
    {KeyDown, Goes::By, kLine},
    {KeyLeft, Goes::By, -1},
    {KeyRight, Goes::By, 1},
    {KeyHome, Goes::To, 1},
    {KeyEnd, Goes::ToLast},
    {KeyPgUp, Goes::Leaves},
    {KeyPgDn, Goes::Leaves},
    {KeyCtrlF10, Goes::Leaves},
    {KeyF6, Goes::To, PPFieldItem(3, kEighthCall)},
};

constexpr HelpPage kFirstHelpPage = {
    "T = time (A E S M)  TK = track", "Hit F3 in DIST box to list", "distances at that track.",
    "", "WTIME is winner's time.", "WGT is dog's weight.", "P O 8 S F are the calls. LA/B",
    "and ab = lengths ahead/behind."};

constexpr HelpPage kHelp[] = {
    kFirstHelpPage,
    {"ART = actual running time.", "GD = grade  COMM = comment", "P = track position (I,O,M)",
     "", "SHIFT F7: Insert blank line", "CTRL F8: Delete current line",
     "F9: Toggle data entry method", "F5: Toggle critical data entry"},
    LabelColoursHelp("Hit CTRL F10 when done", "entering past performance data."),
};

// The Linux console's keymap sends F8 and F10 for Ctrl+F8 and Ctrl+F10 (or nothing), so there
// this screen takes plain F8 and F10 for them: on this screen those do nothing else.
constexpr HelpPage kConsoleHelp[] = {
    kFirstHelpPage,
    {"ART = actual running time.", "GD = grade  COMM = comment", "P = track position (I,O,M)",
     "", "SHIFT F7: Insert blank line", "F8: Delete current line",
     "F9: Toggle data entry method", "F5: Toggle critical data entry"},
    LabelColoursHelp("Hit F10 when done", "entering past performance data."),
};

bool ConsoleKeymap() { return platform::Current().console.KeymapLacksCtrlF8AndCtrlF10(); }

void BlankLine(std::int16_t line) {
  for (std::int16_t column = 1; column <= kLine; ++column) {
    ResetToBlank(*PPFields[PPFieldItem(line, column)]);
  }
}

void CopyCaption(int to, int from) {
  PPFields[to]->SetCaption(PPFields[from]->GetCaption());
  PPFields[to]->Draw();
}

class PPPass : public EntryScreen {
 public:
  std::int16_t Items() const override { return kItems; }
  Field& Box(std::int16_t item) const override { return *PPFields[item]; }

 protected:
  void Draw() override {
    RestoreScreen(kSlotPPBackground);
    FullWindow();
    std::string name(1, ' ');
    name.append(TheRace.Dogs[TheRace.CurrentDog].Name.view()).push_back(' ');
    WriteAttrAt(30, 5, name, kBlack, kLightGrey);
    PostPanel->SetCaption("POST: " + std::to_string(TheRace.CurrentDog));
    PostPanel->Draw();
    for (std::int16_t item = 1; item <= kItems; ++item) PPFields[item]->Draw();
  }
  std::span<const KeyMove> Moves() const override { return kMoves; }
  std::span<const HelpPage> Help() const override {
    if (ConsoleKeymap()) return kConsoleHelp;
    return kHelp;
  }
  std::int16_t EntryStep() const override { return entry_step_; }
  EditKey Translate(EditKey key) const override {
    if (!ConsoleKeymap()) return key;
    if (key == KeyF10) return KeyCtrlF10;
    if (key == KeyF8) return KeyCtrlF8;
    return key;
  }

  std::int16_t Act(EditKey key, std::int16_t from, std::int16_t to) override {
    switch (key) {
      case KeyFilled:
      case KeyEnter:
        if (entry_step_ == kLine && to > kItems) return TopOfNextColumn(ColumnOf(from));
        break;
      case KeyF3:
        if (ColumnOf(from) == kDistance) {
          // The track box stands directly left of the distance box, so item from - 1 is the track
          // of the same line.
          const CaptionText track = PPFields[from - 1]->GetCaption();
          PPFields[from]->SetCaption(PickTrackDistance(track.view(), *TheStatusLine));
        }
        break;
      case KeyF5:
        critical_only_ = !critical_only_;
        break;
      case KeyF9:
        entry_step_ = entry_step_ == kLine ? 1 : kLine;
        break;
      case KeyShiftF7:
        InsertBlankLine(from);
        // Switches to entry along the line, so the new blank line can be filled box after box; F9
        // brings the column method back.
        entry_step_ = 1;
        break;
      case KeyCtrlF8:
        DeleteLine(from);
        break;
      default:
        break;
    }
    return to;
  }

  std::span<const BoxCheck> Checks() const override { return kChecks; }
  // The dated lines are expected to stand from line 1 down: the checks cover as many lines as
  // are dated, counted from line 1.
  std::int16_t CheckedRows() const override {
    // With no dated line the count is 0, so no line is checked and an undated form can be left.
    std::int16_t dated = 0;
    for (std::int16_t line = 1; line <= kPPFormRows; ++line) {
      if (PPFields[PPFieldItem(line, kDate)]->GetCaption() != kBlankDate) ++dated;
    }
    return dated;
  }
  std::int16_t RowLength() const override { return kLine; }

 private:
  // From the bottom of `column` the column method goes on at the top of the next column. With
  // critical data entry it goes to the next critical column instead, and from a column it
  // skips back to item 1. After the last column it starts again at item 1.
  std::int16_t TopOfNextColumn(std::int16_t column) const {
    if (!critical_only_) return column < kLine ? static_cast<std::int16_t>(column + 1) : 1;
    const auto* at = std::find(kCriticalColumns.begin(), kCriticalColumns.end(), column);
    // Both a column outside the list, such as kTimeCode, and the last critical one, kGrade, lead
    // to item 1; kActualTime leads to kGrade.
    if (at == kCriticalColumns.end() || at + 1 == kCriticalColumns.end()) return 1;
    return *(at + 1);
  }

  // Both settings belong to the pass, and PPScreen makes a new one per call, so each visit starts
  // with the column method and critical entry on.
  std::int16_t entry_step_ = kLine;
  bool critical_only_ = true;
};

}  // namespace

void BuildPostPanel() { PostPanel = std::make_unique<Panel>(30, 1, 10, 1, "          "); }

void InsertBlankLine(std::int16_t item) {
  const std::int16_t line = LineOf(item);
  for (int t = kItems; t > kLine * line; --t) CopyCaption(t, t - kLine);
  BlankLine(line);
}

void DeleteLine(std::int16_t item) {
  for (int t = PPFieldItem(LineOf(item), 1); t <= kItems - kLine; ++t) CopyCaption(t, t + kLine);
  BlankLine(kPPFormRows);
}

void PPScreen() {
  PPPass pass;
  pass.Run();
}
