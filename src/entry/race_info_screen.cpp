#include "entry/race_info_screen.h"

#include "base/dates.h"
#include "base/number_text.h"
#include "datafiles/track_codes.h"
#include "entry/edit_pass.h"
#include "entry/form_tables.h"
#include "entry/race_data.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "screen/placement.h"

Panel* RaceTitle = nullptr;
std::array<Label*, 8> RaceLabels{};

namespace {

constexpr std::int16_t kItems = 8;
constexpr std::int16_t kLabelRow = 9;
constexpr std::int16_t kFieldRow = 11;
constexpr std::uint8_t kMarkRed = 1;
constexpr std::uint8_t kStatusKeys = 99;

struct RaceItem {
  std::string_view label;
  std::int16_t label_x, label_width;
  std::int16_t field_x, field_width;
  FieldKind kind;
};

// In the order of the boxes and of RaceInfo's fields.
constexpr std::array<RaceItem, kItems> kRaceItems = {{
    {"  DATE  ", 8, 8, 8, 8, KindDate},
    {"TM", 18, 2, 19, 1, KindLetters},
    {"RACE #", 23, 6, 25, 2, KindDigits},
    {"TRACK", 33, 5, 35, 2, KindLetters},
    {"DIST", 42, 4, 42, 4, KindDigits},
    {"RECORD", 50, 6, 51, 5, KindDecimal2},
    {"GRADE", 60, 5, 62, 2, KindText},
    {"# DOGS", 69, 6, 72, 2, KindDigits},
}};

enum RaceItemNumber : std::int16_t {
  kDate = 1, kTimeCode, kRaceNumber, kTrack, kDistance, kRecord, kGrade, kDogs
};

// Exactly the grades that carry a class in the rating. The rating keeps its own table of them
// with their classes; this library does not depend on the rating.
constexpr std::array<std::string_view, 32> kValidGrades = {
    "A",  "B",  "C",  "D",  "M",  "E",  "SA", "SB", "SC", "SD", "SM",
    "AA", "BB", "CC", "DD", "TA", "TB", "TC", "TD", "TM", "MG", "J",
    "CJ", "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
};

bool IsDated(std::string_view date) { return DayNumber(date) != 0; }

// The working value is set even when the record is out of range.
bool IsRecordInRange(std::string_view record) {
  TrackRecordValue = DecimalValue(record);
  return TrackRecordValue >= 10.0 && TrackRecordValue <= 75.0;
}

bool IsDogCountInRange(std::string_view count) {
  DogCount = static_cast<std::int16_t>(IntegerValue(count));
  return DogCount >= 2 && DogCount <= 9;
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
    {kRecord, CaptionPasses<IsRecordInRange>,
     {"Track record range:", "10.00 - 75.00", "ANY KEY to continue..."}},
    {kGrade, CaptionPasses<IsValidGrade>,
     {"Please enter valid", "GRADE of race.", "ANY KEY to continue..."}},
    {kDogs, CaptionPasses<IsDogCountInRange>,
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
    for (Label* label : RaceLabels) label->DrawMarked(kMarkRed);
    for (std::int16_t item = 1; item <= kItems; ++item) RaceFields[item]->Draw();
  }
  std::span<const KeyMove> Moves() const override { return kMoves; }
  std::span<const HelpPage> Help() const override { return kHelp; }
  std::span<const BoxCheck> Checks() const override { return kChecks; }
  std::int16_t CheckedRows() const override { return 1; }
  std::int16_t RowLength() const override { return kItems; }
};

}  // namespace

bool IsValidGrade(std::string_view grade) {
  for (std::string_view valid : kValidGrades) {
    if (valid == grade) return true;
  }
  return false;
}

bool IsRaceDistance(std::string_view distance) {
  const std::int32_t feet = IntegerValue(distance);
  return feet >= 800 && feet <= 3500;
}

bool IsKnownTrack(std::string_view code) { return LookupTrackNumber(code) != 0; }

void BuildRaceInfoForm() {
  RaceTitle = new Panel(33, 2, 11, 1, " RACE INFO ");
  for (std::int16_t item = 1; item <= kItems; ++item) {
    const RaceItem& row = kRaceItems[static_cast<std::size_t>(item - 1)];
    RaceLabels[static_cast<std::size_t>(item - 1)] =
        new Label(row.label_x, kLabelRow, row.label_width, 1, row.label);
    RaceFields[item] = new Field(row.field_x, kFieldRow, row.field_width, 1,
                                 BlankCaption(row.kind, row.field_width), row.kind);
  }
}

void DestroyRaceTitle() {
  delete RaceTitle;
  RaceTitle = nullptr;
}

void DestroyRaceInfoLabelsAndFields() {
  for (std::int16_t item = 1; item <= kItems; ++item) {
    Label*& label = RaceLabels[static_cast<std::size_t>(item - 1)];
    delete label;
    label = nullptr;
    delete RaceFields[item];
    RaceFields[item] = nullptr;
  }
}

void RaceInfoScreen() {
  RaceInfoPass pass;
  pass.Run();
}
