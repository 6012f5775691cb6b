/*
 * Builds the race header's form and runs it through the shared editing pass, to which RaceInfoPass
 * hands its boxes, moves, help and checks. F10 starts the checks, and two of them also write
 * working values into TheRace; the header's texts are not stored here. BuildRaceInfoForm must run
 * before RaceInfoScreen, and the status line must exist, since drawing uses them all.
 */
#include "entry/race_info_screen.h"

#include "entry/edit_pass.h"
#include "entry/form_builder.h"
#include "entry/form_tables.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "screen/placement.h"
#include "tracks/track_codes.h"

std::unique_ptr<Panel> RaceTitle;
std::array<std::unique_ptr<Label>, kRaceFormItems> RaceLabels;

namespace {

constexpr std::int16_t kItems = kRaceFormItems;
constexpr std::uint8_t kMarkRed = 1;
constexpr std::uint8_t kStatusKeys = 99;

// These numbers must follow the order of the schema's boxes, by which BuildBoxes assigns items;
// otherwise a check would test the wrong box.
enum RaceItemNumber : std::int16_t {
  kDate = 1, kTimeCode, kRaceNumber, kTrack, kDistance, kRecord, kGrade, kDogs
};

// The checks that settle a working value: the screen keeps the value read even when it is out
// of range.
bool RecordSettles(const EntryScreen& screen, std::int16_t item) {
  TheRace.TrackRecordValue = race::TrackRecordSeconds(screen.Box(item).GetCaption().view());
  return race::IsRecordInRange(TheRace.TrackRecordValue);
}

bool DogCountSettles(const EntryScreen& screen, std::int16_t item) {
  // StoreDogForm later loops over slots 1..DogCount, so it relies on this check having passed.
  TheRace.DogCount = race::DogCountOf(screen.Box(item).GetCaption().view());
  return race::IsDogCountInRange(TheRace.DogCount);
}

// The order here is that of the alerts, not of the boxes: time code and race number, items 2 and
// 3, come last. The 0 leaves a rejected date in its box, while the other rows use the default of 1
// and blank the tested box.
constexpr std::array<BoxCheck, 8> kChecks = {{
    {kDate, CaptionPasses<race::IsRaceDate>, race::kRaceDateAlert, 0},
    {kTrack, CaptionPasses<IsKnownTrack>, race::kRaceTrackAlert},
    {kDistance, CaptionPasses<race::IsRaceDistance>, race::kRaceDistanceAlert},
    {kRecord, RecordSettles, race::kRaceRecordAlert},
    {kGrade, CaptionPasses<race::IsValidGrade>, race::kRaceGradeAlert},
    {kDogs, DogCountSettles, race::kDogCountAlert},
    {kTimeCode, CaptionPasses<race::IsTimeCode>, race::kTimeCodeAlert},
    {kRaceNumber, CaptionPasses<race::IsRaceNumber>, race::kRaceNumberAlert},
}};

// Enter in box 8 gives item 9, which wraps to 1, and Left in box 1 gives 0, which wraps to 8. Up
// and Down are absent because the form has a single row.
constexpr KeyMove kMoves[] = {
    {KeyFilled, Goes::By, 1}, {KeyRight, Goes::By, 1}, {KeyEnter, Goes::By, 1},
    {KeyLeft, Goes::By, -1},  {KeyHome, Goes::To, 1},  {KeyEnd, Goes::ToLast},
    {KeyF10, Goes::Leaves},
};

constexpr HelpPage kHelp[] = {
    {"TM is time of race...", "A = afternoon  E = evening", "S = schooling  M = match",
     "For TRACK, use 2-letter", "track code... HO, BI, etc", "Enter DIST in feet, such as",
     "1650, 1980, etc", "RECORD: track record for DIST"},
    LabelColoursHelp("Hit the F10 key when done", "with this screen."),
};

class RaceInfoPass : public EntryScreen {
 public:
  std::int16_t Items() const override { return kItems; }
  Field& Box(std::int16_t item) const override { return *RaceFields[item]; }

 protected:
  void Draw() override {
    NormalScreen();
    RaceTitle->Draw();
    TheStatusLine->Show(kStatusKeys);
    for (const auto& label : RaceLabels) label->DrawMarked(kMarkRed);
    for (std::int16_t item = 1; item <= kItems; ++item) RaceFields[item]->Draw();
  }
  std::span<const KeyMove> Moves() const override { return kMoves; }
  std::span<const HelpPage> Help() const override { return kHelp; }
  std::span<const BoxCheck> Checks() const override { return kChecks; }
  // With one row of eight items, a check's column number is also its item number: the grade,
  // column 7, is item 7.
  std::int16_t CheckedRows() const override { return 1; }
  std::int16_t RowLength() const override { return kItems; }
};

}  // namespace

// A lookup result of 0 counts as an unknown track; the past-performance checks use this rule too.
bool IsKnownTrack(std::string_view code) { return tracks::LookupTrackNumber(code) != 0; }

void BuildRaceInfoForm() {
  RaceTitle = std::make_unique<Panel>(33, 2, 11, 1, " RACE INFO ");
  BuildLabels(race::kRaceHeaderSchema, race::kRaceLabelRow, RaceLabels);
  BuildBoxes(race::kRaceHeaderSchema, race::kRaceFieldRow, RaceFields, 0);
}

void RaceInfoScreen() {
  // The pass keeps no state of its own, so a new one still finds the earlier captions in
  // RaceFields.
  RaceInfoPass pass;
  pass.Run();
}
