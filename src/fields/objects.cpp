/*
 * Draws and runs the text-mode controls of the forms. Drawing opens the object's rectangle as the
 * active window, so the columns and rows that follow count from its top left corner. Field::Edit
 * highlights the box, hands it to RunEditor and redraws it with the resulting caption; a Button
 * reads its keys itself, and PickList::Run steps from button to button on what their Edit returns.
 * Deleting an object goes through Done, which calls the virtual Erase while the program has its
 * screen, so a list has to drop its buttons before it restores what it covered.
 */
#include "fields/objects.h"

#include <string>

#include "base/strings.h"
#include "fields/field_editor.h"
#include "platform/platform.h"
#include "platform/key_decoder.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"

namespace {

constexpr int kBlack = 0, kGreen = 2, kRed = 4, kLightGrey = 7, kWhite = 15;

// Code page 437 single-line box drawing.
constexpr std::uint8_t kTopLeft = 218, kHorizontal = 196, kTopRight = 191, kVertical = 179,
                       kBottomLeft = 192, kBottomRight = 217;

constexpr int kEnter = 13;

// Signed, so that differences such as Width - Length(Caption) are taken in signed arithmetic.
int Length(const CaptionText& caption) { return static_cast<int>(caption.size()); }

// A button answers only the moving keys; every other extended key is KeyOther.
EditKey ButtonKeyForScan(int scan_code) {
  struct Row {
    int scan_code;
    EditKey key;
  };
  namespace scan = platform::scan;
  static constexpr Row kRows[] = {
      {scan::kHome, KeyHome}, {scan::kUp, KeyUp},   {scan::kLeft, KeyLeft},
      {scan::kRight, KeyRight}, {scan::kEnd, KeyEnd}, {scan::kDown, KeyDown},
  };
  for (const Row& row : kRows) {
    if (row.scan_code == scan_code) return row.key;
  }
  return KeyOther;
}

// A list holds at most six items; a count outside 0..6 would index past them.
std::int16_t ItemCount(std::int16_t count) {
  if (count < 0) return 0;
  return count > kPickListItems ? static_cast<std::int16_t>(kPickListItems) : count;
}

}  // namespace

// ---- Panel ----

Panel::Panel(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
             std::string_view caption)
    : X(x), Y(y), Width(width), Height(height), Caption(caption) {}

Panel::~Panel() = default;

// A destroying delete leaves both the destructor call and the release of the memory to this
// function, so the two must stay here, in this order, after Done.
void Panel::operator delete(Panel* panel, std::destroying_delete_t) {
  panel->Done();
  panel->~Panel();
  ::operator delete(panel);
}

void Panel::OpenRectangle(int foreground, int background) const {
  Window(X, Y, X + Width - 1, Y + Height - 1);
  SetColors(foreground, background);
  ClrScr();
}

void Panel::CutCaptionToWidth() {
  // Also keeps the centring sums in Draw and DrawFramed from going negative.
  if (Length(Caption) > Width) Caption = LeftStr(Caption.view(), Width);
}

void Panel::Draw() {
  HideCursor();
  OpenRectangle(Fg, Bg);
  CutCaptionToWidth();
  // With Width 20, Height 3 and a caption of 5 characters, the column is 15 / 2 + 1 = 8 and the
  // row is 2 / 2 + 1 = 2.
  WriteAttrAt((Width - Length(Caption)) / 2 + 1, (Height - 1) / 2 + 1, Caption.view(), Fg, Bg);
}

void Panel::DrawFramed() {
  HideCursor();
  OpenRectangle(Fg, Bg);
  // The frame has fixed colours; Fg and Bg colour just the inside, which OpenRectangle has
  // cleared.
  PutCharAttrAt(1, 1, kTopLeft, 1, kBlack, kLightGrey);
  PutCharAttrAt(2, 1, kHorizontal, Width - 2, kBlack, kLightGrey);
  PutCharAttrAt(Width, 1, kTopRight, 1, kBlack, kLightGrey);
  for (int row = 2; row <= Height - 1; ++row) {
    PutCharAttrAt(1, row, kVertical, 1, kBlack, kLightGrey);
    PutCharAttrAt(Width, row, kVertical, 1, kBlack, kLightGrey);
  }
  PutCharAttrAt(1, Height, kBottomLeft, 1, kBlack, kLightGrey);
  PutCharAttrAt(2, Height, kHorizontal, Width - 2, kBlack, kLightGrey);
  PutCharAttrAt(Width, Height, kBottomRight, 1, kBlack, kLightGrey);
  CutCaptionToWidth();
  // Comes after the top border because it overwrites the middle of it.
  WriteAttrAt((Width - Length(Caption)) / 2 + 1, 1, Caption.view(), kBlack, kLightGrey);
}

void Panel::Erase() { OpenRectangle(kLightGrey, kBlack); }

void Panel::MoveTo(std::int16_t new_x, std::int16_t new_y) {
  // Has to run before X and Y change, since they tell it which rectangle to blank. Both calls are
  // virtual: a PickList restores the screen under its old place here and saves the one under its
  // new place in Draw.
  Erase();
  X = new_x;
  Y = new_y;
  Draw();
}

void Panel::SetCaption(std::string_view caption) { Caption = caption; }

CaptionText Panel::GetCaption() const { return Caption; }

// An object that outlives every run (one left in a table at the end of the process) has no
// screen to blank, and only goes.
void Panel::Done() {
  if (platform::Installed()) Erase();
}

// ---- Field ----

Field::Field(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
             std::string_view caption, std::uint8_t kind)
    : Panel(x, y, width, height, caption), Kind(kind) {}

Field::~Field() = default;

void Field::Draw() {
  int foreground = Fg, background = Bg;
  if (Selected) {
    ShowCursor();
    foreground = HiFg;
    background = HiBg;
  } else {
    HideCursor();
  }
  OpenRectangle(foreground, background);
  // The last character lands in the last column: Width 6 and a caption of 4 start at column 3 and
  // fill 3 to 6.
  WriteAttrAt(Width - Length(Caption) + 1, 1, Caption.view(), foreground, background);
}

void Field::Select() {
  Selected = true;
  Draw();
}

void Field::Deselect() {
  Selected = false;
  Draw();
}

EditKey Field::Edit() {
  // Select leaves the field's window open, and RunEditor relies on that when it writes at column
  // 1, row 1. Deselect then redraws the caption as the editor left it.
  Select();
  const EditKey key = RunEditor(*this);
  Deselect();
  return key;
}

// ---- Button ----

Button::~Button() = default;

void Button::Draw() {
  HideCursor();
  const int foreground = Selected ? HiFg : Fg;
  const int background = Selected ? HiBg : Bg;
  OpenRectangle(foreground, background);
  WriteAttrAt(1, 1, Caption.view(), foreground, background);
}

EditKey Button::Edit() {
  Select();
  EditKey key;
  for (;;) {
    const platform::Key read = ReadKey();
    if (read.Is(kEnter)) {
      key = KeyEnter;
      break;
    }
    // Ordinary characters other than Enter match neither test and are dropped, so the loop reads
    // on.
    if (read.extended) {
      key = ButtonKeyForScan(read.code);
      break;
    }
  }
  Deselect();
  return key;
}

// ---- Label ----

Label::~Label() = default;

void Label::DrawMarked(std::uint8_t mark) {
  HideCursor();
  // The colours are stored in the object rather than passed on, which is how a mark outlasts this
  // draw.
  if (mark == 0) {
    Fg = kGreen;
    Bg = kBlack;
  } else if (mark == 1) {
    Fg = kRed;
    Bg = kBlack;
  }
  OpenRectangle(Fg, Bg);
  WriteAttrAt(1, 1, Caption.view(), Fg, Bg);
}

// ---- PickList ----

PickList::PickList(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                   std::int16_t count,
                   std::array<Text<kItemTextLength>, kPickListItems> item_texts,
                   std::string_view caption)
    : Panel(x, y, width, height, caption),
      Count(ItemCount(count)) {
  for (int i = 1; i <= Count; ++i) {
    // Item 1 goes two rows below the top of the list, leaving the frame and one empty row above
    // it: a list at x 10, y 5 puts its items at column 12, rows 7, 8 and so on.
    Items[i - 1].reset(new Button(static_cast<std::int16_t>(x + 2),
                                  static_cast<std::int16_t>(y + i + 1), 12, 1,
                                  item_texts[i - 1].view(), KindText));
  }
}

PickList::~PickList() = default;

void PickList::Draw() {
  // The save must precede the frame, or Erase would bring back the frame instead of the screen
  // under it.
  SaveScreen(kSlotBoxes);
  DrawFramed();
}

void PickList::Erase() {
  Panel::Erase();
  RestoreScreen(kSlotBoxes);
}

std::int16_t PickList::Run() {
  if (Count < 1) return 0;  // nothing to highlight or choose
  for (int i = 0; i < Count; ++i) Items[i]->Draw();
  int current = 1;
  EditKey key = Items[0]->Edit();
  for (;;) {
    const bool chosen = key == KeyEnter;
    if (key == KeyUp) --current;
    if (key == KeyDown) ++current;
    // Wraps at both ends: with 3 items, Down on item 3 gives 4 and then 1, Up on item 1 gives 0
    // and then 3. Enter leaves the number alone, and other keys reopen the same item.
    if (current > Count) current = 1;
    if (current < 1) current = Count;
    if (chosen) break;
    key = Items[current - 1]->Edit();
  }
  for (int i = 0; i < Count; ++i) Items[i]->Erase();
  return static_cast<std::int16_t>(current);
}

void PickList::Done() {
  // Each button blanks its own rectangle as it is deleted. Doing this after Panel::Done would
  // punch holes in the screen that the list's Erase has just restored. The emptied pointers leave
  // nothing for the destructor to delete.
  for (int i = 0; i < Count; ++i) Items[i].reset();
  Panel::Done();
}

// ---- StatusLine ----

std::unique_ptr<StatusLine> TheStatusLine;

void StatusLine::Show(std::uint8_t mode) {
  struct Piece {
    int column;
    std::string_view text;
    bool key_name;  // white; the words between are black
  };
  // Has no terminating zero, so the piece that uses it passes the length explicitly.
  static constexpr char kArrows[] = {' ', 24, ' ', 25, ' '};
  static constexpr Piece kContinue[] = {
      {30, "Hit", false}, {34, "ENTER", true}, {40, "to continue...", false}};
  static constexpr Piece kChoose[] = {{2, "Use ", false},
                                      {6, std::string_view(kArrows, sizeof kArrows), true},
                                      {11, " keys to choose", false},
                                      {50, "ENTER", true},
                                      {56, " to select ", false}};
  static constexpr Piece kHelpAccept[] = {
      {5, "F1", true}, {8, ": Help", false}, {64, "F10", true}, {68, ": Accept ", false}};

  std::span<const Piece> layout = kHelpAccept;
  if (mode == 3) layout = kContinue;
  if (mode == 4) layout = kChoose;

  // The window starts at column 1, so the columns in the tables are screen columns.
  Window(1, 25, 80, 25);
  HideCursor();
  SetColors(kWhite, kGreen);
  ClrScr();
  for (const Piece& piece : layout) {
    WriteAttrAt(piece.column, 1, piece.text, piece.key_name ? kWhite : kBlack, kGreen);
  }
  // Without this, later output would stay confined to row 25.
  FullWindow();
  NormalColors();
  ShowCursor();
}
