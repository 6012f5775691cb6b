#include "entry/race_info_screen.h"

#include "base/dates.h"
#include "base/number_text.h"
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

enum RaceItemNumber : std::int16_t {
  kDate = 1, kTimeCode, kRaceNumber, kTrack, kDistance, kRecord, kGrade, kDogs
};

bool IsDated(std::string_view date) { return DayNumber(date) != 0; }

// The checks that settle a working value: the screen keeps the value read even when it is out
// of range.
bool RecordSettles(const EntryScreen& screen, std::int16_t item) {
  TheRace.TrackRecordValue = TrackRecordSeconds(screen.Box(item).GetCaption().view());
  return IsRecordInRange(TheRace.TrackRecordValue);
}

bool DogCountSettles(const EntryScreen& screen, std::int16_t item) {
  TheRace.DogCount = DogCountOf(screen.Box(item).GetCaption().view());
  return IsDogCountInRange(TheRace.DogCount);
}

bool IsTimeCode(std::string_view code) {
  return code == "A" || code == "E" || code == "S" || code == "M";
}

bool IsRaceNumber(std::string_view number) {
  const std::int32_t value = IntegerValue(number);
  return value >= 1 && value <= 99;
}

constexpr std::array<BoxCheck, 8> kChecks = {{
    {kDate, CaptionPasses<IsDated>,
     {"Please enter today's date.", "ANY KEY to continue...", "*****"}, 0},
    {kTrack, CaptionPasses<IsKnownTrack>,
     {"Bad or missing track code.", "ANY KEY to continue...", "*****"}},
    {kDistance, CaptionPasses<IsRaceDistance>,
     {"Valid race distance:", "800 - 3500 feet", "ANY KEY to continue..."}},
    {kRecord, RecordSettles,
     {"Track record range:", "10.00 - 75.00", "ANY KEY to continue..."}},
    {kGrade, CaptionPasses<IsValidGrade>,
     {"Please enter valid", "GRADE of race.", "ANY KEY to continue..."}},
    {kDogs, DogCountSettles,
     {"# DOGS must be 2 to 9.", "ANY KEY to continue...", "*****"}},
    {kTimeCode, CaptionPasses<IsTimeCode>,
     {"TM must be A, E, S, or M.", "ANY KEY to continue...", "*****"}},
    {kRaceNumber, CaptionPasses<IsRaceNumber>,
     {"Race # must be between", " 1..99.", "ANY KEY to continue..."}},
}};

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
  std::int16_t CheckedRows() const override { return 1; }
  std::int16_t RowLength() const override { return kItems; }
};

}  // namespace

bool IsRaceDistance(std::string_view distance) {
  const std::int32_t feet = IntegerValue(distance);
  return feet >= 800 && feet <= 3500;
}

bool IsKnownTrack(std::string_view code) { return LookupTrackNumber(code) != 0; }

double TrackRecordSeconds(std::string_view record) { return DecimalValue(record); }
bool IsRecordInRange(double seconds) { return seconds >= 10.0 && seconds <= 75.0; }

std::int16_t DogCountOf(std::string_view count) {
  return static_cast<std::int16_t>(IntegerValue(count));
}
bool IsDogCountInRange(std::int16_t count) { return count >= 2 && count <= 9; }

void BuildRaceInfoForm() {
  RaceTitle = std::make_unique<Panel>(33, 2, 11, 1, " RACE INFO ");
  BuildLabels(kRaceHeaderSchema, kRaceLabelRow, RaceLabels);
  BuildBoxes(kRaceHeaderSchema, kRaceFieldRow, RaceFields, 0);
}

void RaceInfoScreen() {
  RaceInfoPass pass;
  pass.Run();
}
