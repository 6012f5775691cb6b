/*
 * Draws modal boxes over whatever is on the screen and puts the covered screen back afterwards.
 * Each box cuts its texts, gives up if the image store is not ready, then goes through OpenBox,
 * the text helpers, a wait and RestoreScreen. The geometry constants hold size and slot together,
 * so opening and restoring use the same slot. Text positions count from the box's own corner,
 * because OpenBox sets the window first.
 */
#include "screen/boxes.h"

#include <string>

#include "base/strings.h"
#include "screen/beep_printer.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"

namespace {

constexpr int kWhite = 15, kBlack = 0, kRed = 4;

constexpr std::uint8_t kTopLeft = 201, kHorizontal = 205, kTopRight = 187;
constexpr std::uint8_t kBottomLeft = 200, kBottomRight = 188, kVertical = 186;

// Corners are screen positions and both ends count: columns 25 to 55 make a width of 31, one more
// than the longest line.
struct BoxGeometry {
  int x1, y1, x2, y2;
  int slot;
  bool sides;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

constexpr BoxGeometry kAlert{25, 11, 55, 15, kSlotBoxes, false};
constexpr BoxGeometry kNotice{25, 11, 55, 15, kSlotBoxes, false};
// A separate slot, so the screen saved here does not overwrite the one saved for the other boxes.
constexpr BoxGeometry kConfirm{15, 10, 65, 18, kSlotConfirm, false};
constexpr BoxGeometry kHelp{5, 3, 40, 15, kSlotBoxes, true};

std::string Cut(std::string_view line) { return LeftStr(line, static_cast<int>(kBoxLineLimit)); }

// Saves the screen, hides the cursor and paints the box red with its frame.
void OpenBox(const BoxGeometry& box) {
  // Must come before any painting: RestoreScreen can only bring back what is in the slot.
  SaveScreen(box.slot);
  HideCursor();
  Window(box.x1, box.y1, box.x2, box.y2);
  SetColors(kWhite, kRed);
  ClrScr();
  const int width = box.Width();
  const int height = box.Height();
  PutCharAttrAt(1, 1, kTopLeft, 1, kWhite, kRed);
  PutCharAttrAt(2, 1, kHorizontal, width - 2, kWhite, kRed);
  PutCharAttrAt(width, 1, kTopRight, 1, kWhite, kRed);
  PutCharAttrAt(1, height, kBottomLeft, 1, kWhite, kRed);
  PutCharAttrAt(2, height, kHorizontal, width - 2, kWhite, kRed);
  PutCharAttrAt(width, height, kBottomRight, 1, kWhite, kRed);
  if (box.sides) {
    for (int row = 2; row < height; ++row) {
      PutCharAttrAt(1, row, kVertical, 1, kWhite, kRed);
      PutCharAttrAt(width, row, kVertical, 1, kWhite, kRed);
    }
  }
}

void TextAt(int x, int y, std::string_view text) {
  if (!text.empty()) WriteAttrAt(x, y, text, kBlack, kRed);
}

// Centred in the box; a line the rule would put at column 0 starts at column 1.
void Centred(const BoxGeometry& box, int y, std::string_view text) {
  // The 11 characters of "Confirm Y/N" in a width of 51 give column 20; 30 characters in 31 give
  // 0, raised to 1.
  const int column = (box.Width() - static_cast<int>(text.size())) / 2;
  TextAt(column < 1 ? 1 : column, y, text);
}

// Waits for any key and consumes it.
void ConsumeOneKey() {
  WaitForKey();
  ReadKey();
}

}  // namespace

void AlertBox(std::string_view line1, std::string_view line2, std::string_view line3) {
  const std::string lines[] = {Cut(line1), Cut(line2), Cut(line3)};
  // Without the store the covered screen could not be put back, so no box appears.
  if (!ImageStoreReady()) return;
  Beep();
  OpenBox(kAlert);
  for (int i = 0; i < 3; ++i) Centred(kAlert, 2 + i, lines[i]);
  ConsumeOneKey();
  RestoreScreen(kAlert.slot);
}

void NoticeBox(std::string_view line) {
  const std::string text = Cut(line);
  if (!ImageStoreReady()) return;
  OpenBox(kNotice);
  Centred(kNotice, 3, text);
  Delay(1500);
  RestoreScreen(kNotice.slot);
}

bool ConfirmBox(std::string_view line1, std::string_view line2, std::string_view line3,
                std::string_view line4, std::string_view line5) {
  const std::string lines[] = {Cut(line1), Cut(line2), Cut(line3), Cut(line4), Cut(line5)};
  // With no store the question is not asked, and the caller gets the same false as for N.
  if (!ImageStoreReady()) return false;
  Beep();
  OpenBox(kConfirm);
  for (int i = 0; i < 5; ++i) Centred(kConfirm, 2 + i, lines[i]);
  Centred(kConfirm, 8, "Confirm Y/N");
  bool answer = false;
  for (;;) {
    const platform::Key key = ReadKey();  // an extended key is never an answer
    if (key.Is('y') || key.Is('Y')) {
      answer = true;
      break;
    }
    if (key.Is('n') || key.Is('N')) break;
  }
  RestoreScreen(kConfirm.slot);
  return answer;
}

void HelpBox(std::string_view line1, std::string_view line2, std::string_view line3,
             std::string_view line4, std::string_view line5, std::string_view line6,
             std::string_view line7, std::string_view line8) {
  const std::string lines[] = {Cut(line1), Cut(line2), Cut(line3), Cut(line4),
                               Cut(line5), Cut(line6), Cut(line7), Cut(line8)};
  if (!ImageStoreReady()) return;
  OpenBox(kHelp);
  // The title and the prompt overwrite the frame: rows 1 and 13 are the top and bottom of this
  // 13-row box.
  TextAt(16, 1, " HELP ");
  for (int i = 0; i < 8; ++i) TextAt(3, 3 + i, lines[i]);
  TextAt(8, 13, " ANY KEY to continue ");
  ConsumeOneKey();
  RestoreScreen(kHelp.slot);
}
