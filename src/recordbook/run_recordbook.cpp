/*
 * Lets the user pick one track, edit its distances and record times in a two-column form and write
 * them back after a confirmation. RunRecordbook hands Recordbook to the platform's runner;
 * Recordbook checks the data file, draws a TrackForm, asks for a track code, loads that track's
 * rows and loops over the grid until F10. The boxes hold the working copy of the figures: Load
 * fills them, Edit changes them and Write reads their captions back. So Write has to come after
 * the edits and before Destroy, which leaves no boxes to read.
 */
#include "recordbook/run_recordbook.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/field_kinds.h"
#include "fields/objects.h"
#include "platform/platform.h"
#include "screen/boxes.h"
#include "screen/console_calls.h"
#include "screen/falling_tone.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

constexpr char kTrackRecordFile[] = "TKREC.DAT";
constexpr char kDataFilePresent[] = "Data file is present...";

// As wide as the code box (2). It is both the box's first caption and what clears a rejected code.
constexpr std::string_view kBlankCode = "  ";

constexpr int kBlack = 0, kCyan = 3, kLightGrey = 7;

// The grid: boxes 1..6 are the distances of rows 1..6, boxes 7..12 their record times, so box
// b + 6 stands right of box b.
constexpr int kGridRows = tracks::kTrackRecordEntries;
constexpr int kGridBoxes = 2 * kGridRows;

// What the boxes of one column share; only the line on the screen differs by row. `blank` is the
// caption a box starts with and must be exactly `width` characters long, which the assertions
// below enforce at compile time.
struct GridColumn {
  std::int16_t x;
  std::int16_t width;
  std::string_view blank;
  FieldKind kind;
};
constexpr GridColumn kDistanceColumn{45, 4, "    ", KindDigits};
constexpr GridColumn kRecordColumn{54, 5, kBlankDecimal2, KindDecimal2};
static_assert(kDistanceColumn.blank.size() == static_cast<std::size_t>(kDistanceColumn.width));
static_assert(kRecordColumn.blank.size() == static_cast<std::size_t>(kRecordColumn.width));

std::int16_t GridRowY(int row) { return static_cast<std::int16_t>(3 + 2 * row); }

// How the current box moves after an edit. A key not listed goes back to box 1.
struct GridMove {
  EditKey key;
  int step;
  bool finishes;
};
// Down and Enter run through the boxes by number, so from box 6, the last distance, they go to box
// 7, the first record time. Left and Right step by a whole column: Right from box 2 gives 8, the
// record time of the same row.
constexpr GridMove kGridMoves[] = {
    {KeyFilled, +1, false},
    {KeyDown, +1, false},
    {KeyEnter, +1, false},
    {KeyUp, -1, false},
    {KeyLeft, -kGridRows, false},
    {KeyRight, +kGridRows, false},
    {KeyF10, 0, true},
};

struct GridStep {
  int box;
  bool finished;
};

// Past either end the grid starts again at the other: this is not a modulo, so Right from any
// record box goes to box 1 and Left from any distance box to box 12.
GridStep NextBox(int current, EditKey key) {
  for (const GridMove& move : kGridMoves) {
    if (move.key != key) continue;
    int box = current + move.step;
    // Down from box 12 gives 13 and becomes 1; Up from box 1 gives 0 and becomes 12. The result
    // stays in 1..12, the range Box needs.
    if (box > kGridBoxes) box = 1;
    if (box < 1) box = kGridBoxes;
    return {box, move.finishes};
  }
  return {1, false};
}

// The sixteen objects of the form. Destroying one runs its Done, which blanks it.
class TrackForm {
 public:
  TrackForm()
      : code_label_(new Label(45, 1, 11, 1, "Track code:")),
        code_box_(new Field(57, 1, 2, 1, kBlankCode, KindLetters)),
        distance_heading_(new Label(45, 3, 4, 1, "DIST")),
        record_heading_(new Label(53, 3, 6, 1, "RECORD")) {
    // The two arrays start as null pointers, so each row must be filled here before Box or DrawAll
    // follows them.
    for (int row = 1; row <= kGridRows; ++row) {
      distance_boxes_[row - 1] = MakeBox(kDistanceColumn, row);
      record_boxes_[row - 1] = MakeBox(kRecordColumn, row);
    }
  }

  Field& CodeBox() { return *code_box_; }
  // Box 1..12.
  Field& Box(int box) {
    // Box 8 is record_boxes_[1], the time of row 2. The number is not checked, so callers must
    // keep to 1..12.
    return box <= kGridRows ? *distance_boxes_[box - 1] : *record_boxes_[box - kGridRows - 1];
  }

  void DrawAll() {
    code_label_->Draw();
    code_box_->Draw();
    distance_heading_->Draw();
    record_heading_->Draw();
    for (int box = 1; box <= kGridBoxes; ++box) Box(box).Draw();
  }

  void Load(const tracks::TrackRecordSet& set) {
    for (int row = 1; row <= kGridRows; ++row) {
      // The local row keeps both texts in place while their views are handed to Show.
      const tracks::TrackRecordRow shown = tracks::EditorRow(set[row - 1]);
      Show(Box(row), shown.Distance.view());
      Show(Box(row + kGridRows), shown.Record.view());
    }
  }

  // Takes the captions as they stand, blank ones included, and hands over all the rows at once.
  // The text sizes 4 and 5 match the widths of the two columns.
  void Write(std::int16_t track_number) const {
    std::array<Text<4>, tracks::kTrackRecordEntries> distances;
    std::array<Text<5>, tracks::kTrackRecordEntries> records;
    for (int row = 1; row <= kGridRows; ++row) {
      distances[row - 1] = distance_boxes_[row - 1]->GetCaption().view();
      records[row - 1] = record_boxes_[row - 1]->GetCaption().view();
    }
    tracks::TrackRecords(platform::Current().files).Write(track_number, distances, records);
  }

  // Blanks the form at a chosen moment; left to the destructor, that would happen only when
  // Recordbook returns, after the screen has been put back. The pointers are null afterwards, so
  // no other method may be called.
  void Destroy() {
    code_label_.reset();
    code_box_.reset();
    distance_heading_.reset();
    record_heading_.reset();
    for (int row = 0; row < kGridRows; ++row) {
      distance_boxes_[row].reset();
      record_boxes_[row].reset();
    }
  }

 private:
  static std::unique_ptr<Field> MakeBox(const GridColumn& column, int row) {
    return std::unique_ptr<Field>(
        new Field(column.x, GridRowY(row), column.width, 1, column.blank, column.kind));
  }
  static void Show(Field& box, std::string_view caption) {
    box.SetCaption(caption);
    box.Draw();
  }

  std::unique_ptr<Label> code_label_;
  std::unique_ptr<Field> code_box_;
  std::unique_ptr<Label> distance_heading_;
  std::unique_ptr<Label> record_heading_;
  std::array<std::unique_ptr<Field>, kGridRows> distance_boxes_;
  std::array<std::unique_ptr<Field>, kGridRows> record_boxes_;
};

// A run-time error skips the orderly end; the store is freed on that way out as well.
class ImageStoreScope {
 public:
  ImageStoreScope() { InitImageStore(); }
  ~ImageStoreScope() { FreeImageStore(); }
  ImageStoreScope(const ImageStoreScope&) = delete;
  ImageStoreScope& operator=(const ImageStoreScope&) = delete;
};

// Returns either the fixed "present" text or the name of the file that would not open. Callers
// compare with kDataFilePresent and can print the other value as a file name. Only opening is
// tested, not the contents.
std::string CheckTrackRecordFile() {
  return platform::Current().files.CanOpen(kTrackRecordFile) ? kDataFilePresent
                                                              : kTrackRecordFile;
}

void ReportMissingFile(const std::string& name) {
  FallingTone();
  WriteLn(name + " is missing...");
  WriteLn();
  WriteLn("Hit ENTER to end program...");
  ReadLn();
}

void ShowIntroduction() {
  constexpr std::string_view kBeforeKey[] = {
      "   This program lets you update",  " track records across the country.",
      "",                                 "   Simply use the arrow keys to ",
      " move to the distance or record",  " you want to change, enter the",
  };
  constexpr std::string_view kAfterKey[] = {
      " when done. You can also add",     " new distances, up to a limit",
      " of six.",                         "",
      "   Before the program writes the", " data to disk, you'll be asked",
      " to confirm the new figures.",
  };
  Window(2, 1, 38, 15);
  SetColors(kBlack, kCyan);
  ClrScr();
  for (std::string_view line : kBeforeKey) WriteLn(line);
  // This line is written in pieces because only the key's name has other colours; they are set
  // back before the rest.
  Write(" new data, then hit the ");
  SetColors(kLightGrey, kBlack);
  Write("F10");
  SetColors(kBlack, kCyan);
  WriteLn(" key");
  for (std::string_view line : kAfterKey) WriteLn(line);
  FullWindow();
}

// Asks until the code box holds a known code.
std::int16_t ChooseTrack(Field& code_box) {
  // The only way out is a nonzero track number, as 0 marks an unknown code. The key that ended the
  // edit is ignored, so whichever it was, the code is looked up.
  for (;;) {
    code_box.Edit();
    const std::int16_t track_number = tracks::LookupTrackNumber(code_box.GetCaption().view());
    if (track_number != 0) return track_number;
    AlertBox("Invalid track code.", "ANY KEY to continue...", "*****");
    code_box.SetCaption(kBlankCode);
    code_box.Draw();
  }
}

void EditGrid(TrackForm& form) {
  GridStep step{1, false};
  while (!step.finished) step = NextBox(step.box, form.Box(step.box).Edit());
}

int Recordbook() {
  StartToolkit();
  ClrScr();
  const std::string check = CheckTrackRecordFile();
  // Checked before the image store and the form exist, so the early return has nothing to release.
  if (check != kDataFilePresent) {
    ReportMissingFile(check);
    platform::NoteMissingFile("recordbook", check);
    return 1;  // a run that could not do its work does not end as a success
  }

  ClrScr();
  ImageStoreScope image_store;
  TrackForm form;
  form.DrawAll();
  HideCursor();
  ShowIntroduction();

  // The same number serves the read here and the write below, so the figures go back to the track
  // they came from.
  const std::int16_t track_number = ChooseTrack(form.CodeBox());
  form.Load(tracks::TrackRecords(platform::Current().files).Read(track_number));
  form.DrawAll();
  EditGrid(form);

  if (ConfirmBox("This will change", "your track records,", "which the main program",
                 "uses for calculations.", "  Change them?")) {
    NoticeBox("Writing...");
    form.Write(track_number);
  } else {
    NoticeBox("No changes...");
  }

  // The form is blanked before the normal screen returns, and the cursor hidden earlier is shown
  // last. The destructor of image_store calls FreeImageStore again on return.
  FreeImageStore();
  form.Destroy();
  NormalScreen();
  ShowCursor();
  return 0;
}

}  // namespace

int RunRecordbook(platform::Platform& platform) {
  constexpr std::string_view kNeeded[] = {kTrackRecordFile};
  // Recordbook takes no argument and reads platform::Current(), so `platform` has to be the
  // current one when the runner calls it.
  return platform::RunWritingProgram(platform, "recordbook", kNeeded, Recordbook);
}
