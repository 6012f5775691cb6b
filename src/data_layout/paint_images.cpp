/*
 * Paints two full text screens in memory and returns their bytes, which the directory layout
 * stores as files. Each public painter passes a lambda to PaintWith, which sets up a console
 * without a display, runs the lambda and copies the buffer out. Later writes cover earlier ones,
 * so bars are painted before the text that lies on them. The captions and their columns come from
 * two tables that are also visible outside.
 */
#include "data_layout/paint_images.h"

#include <algorithm>
#include <string>

#include "base/strings.h"
#include "platform/console.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "screen/placement.h"

namespace data_layout {

namespace {

constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kLightGrey = 7,
              kYellow = 14, kWhite = 15;

constexpr std::uint8_t kHorizontal = 196, kDoubleHorizontal = 205;

// Paints on a console of its own and returns what it shows.
template <typename Paint>
ScreenImageBytes PaintWith(Paint paint) {
  // The scope must be in place before NormalScreen and the painting, since the toolkit calls take
  // no console argument. Being declared last, it also ends first, while the console and files
  // still exist.
  platform::HeadlessBackend backend;
  platform::Console console(backend);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, ".");
  platform::Platform machine{console, files};
  platform::PlatformScope scope(machine);
  NormalScreen();
  paint();
  ScreenImageBytes image{};
  // The image is 4000 bytes: 25 rows of 80 cells, two bytes to a cell.
  std::copy(console.Buffer(), console.Buffer() + image.size(), image.begin());
  return image;
}

void Bar(int row, int foreground, int background) {
  PutCharAttrAt(1, row, ' ', 80, foreground, background);
}

// Takes the row first, as Bar does, while WriteAttrAt takes the column first. Columns count from
// 1: the 26-character title gives (80 - 26) / 2 + 1 = 28. With an odd length the spare blank falls
// on the right. The text must not be longer than 80.
void Centre(int row, const std::string& text, int foreground, int background) {
  WriteAttrAt(static_cast<int>(80 - text.size()) / 2 + 1, row, text, foreground, background);
}

}  // namespace

// The blanks inside a caption are part of its width, and one column separates neighbours: " Enter
// Data " fills columns 1 to 12 and " Predict " starts at 14. Changing a caption's length means
// moving those after it.
const Heading kMenuCaptions[5] = {
    {" Enter Data ", 1, false}, {" Predict ", 14, false}, {" Save Data ", 24, false},
    {" Clear Data ", 36, false}, {" Exit ", 49, false},
};

// In the column order of ForEachPPText, with one free column between headings. The row is full:
// the comment heading fills columns 67 to 78 and the last one stands in column 80.
const Heading kPPHeadings[19] = {
    {"  DATE  ", 1, true},  {"T", 10, false},     {"TK", 12, true},      {"DIST", 15, true},
    {"WTIME", 20, false},   {" WGT", 26, false},  {"P", 31, true},       {"O", 33, true},
    {"8", 35, true},        {"ab", 37, false},    {"S", 40, true},       {"ab", 42, false},
    {"F", 45, true},        {"LA/B", 47, false},  {" ART ", 52, true},   {" ODDS", 58, false},
    {"GD", 64, true},       {"    COMM    ", 67, false}, {"P", 80, false},
};

ScreenImageBytes PaintMenuBackground() {
  return PaintWith([] {
    Bar(1, kYellow, kCyan);
    Centre(1, "GREYHOUND RACE HANDICAPPER", kWhite, kCyan);
    Bar(2, kLightGrey, kBlue);
    for (const Heading& item : kMenuCaptions) WriteAttrAt(item.column, 2, item.caption, kLightGrey, kBlue);
    PutCharAttrAt(1, 3, kDoubleHorizontal, 80, kCyan, kBlack);

    const struct {
      int row;
      const char* item;
      const char* what;
    } guide[] = {
        {7, "Enter Data", "type the race header, the dogs and their past performances;"},
        {8, "", "a dog that ran before is recalled by typing its name."},
        {10, "Predict", "rate every dog, rank them and pick the bets; print the picks."},
        {12, "Save Data", "store the race's dogs in the dog database."},
        {14, "Clear Data", "forget the race in memory."},
        {16, "Exit", "end the program; unsaved data is offered for saving first."},
    };
    // An empty item continues the text of the line above, as row 8 does for row 7.
    for (const auto& line : guide) {
      WriteAttrAt(6, line.row, line.item, kYellow, kBlack);
      WriteAttrAt(19, line.row, line.what, kLightGrey, kBlack);
    }
    PutCharAttrAt(1, 23, kHorizontal, 80, kCyan, kBlack);
    Bar(25, kBlack, kCyan);
    WriteAttrAt(2, 25, "Left/Right", kRed, kCyan);
    WriteAttrAt(13, 25, "choose an item", kBlack, kCyan);
    WriteAttrAt(30, 25, "Enter", kRed, kCyan);
    WriteAttrAt(36, 25, "run it", kBlack, kCyan);
  });
}

ScreenImageBytes PaintPPBackground() {
  return PaintWith([] {
    Bar(1, kYellow, kCyan);
    WriteAttrAt(2, 1, "PAST PERFORMANCES", kWhite, kCyan);
    WriteAttrAt(58, 1, "most recent race first", kBlack, kCyan);
    WriteAttrAt(21, 5, "Dog:", kYellow, kBlack);
    // Twenty blanks on light grey show as an empty box for the name, in columns 30 to 49.
    WriteAttrAt(30, 5, Spaces(20), kBlack, kLightGrey);
    WriteAttrAt(2, 7, "Red columns are rated; green ones are kept for reference only.", kLightGrey,
                kBlack);
    PutCharAttrAt(1, 9, kHorizontal, 80, kCyan, kBlack);
    for (const Heading& heading : kPPHeadings) {
      // These colours must agree with the legend written on row 7.
      WriteAttrAt(heading.column, 10, heading.caption, heading.critical ? kRed : kGreen, kBlack);
    }
    PutCharAttrAt(1, 11, kHorizontal, 80, kCyan, kBlack);
    // Rules go on rows 13, 15 and so on to 23, leaving rows 12 to 22, by twos, for six lines of
    // data.
    for (int line = 1; line <= 6; ++line) {
      PutCharAttrAt(1, 2 * line + 11, kHorizontal, 80, kBlue, kBlack);
    }
    const std::pair<const char*, const char*> keys[2][4] = {
        {{"F1", "Help"}, {"F3", "List distances"}, {"F5", "Critical entry"}, {"F9", "Entry method"}},
        {{"Shift+F7", "Insert"}, {"Ctrl+F8", "Delete"}, {"PgUp/PgDn", "Other dog"},
         {"Ctrl+F10", "Done"}},
    };
    for (int line = 0; line < 2; ++line) {
      const int row = 24 + line;
      Bar(row, kBlack, kCyan);
      int column = 2;
      // The column moves on by the text's length, plus one blank after a key and three after its
      // meaning: "F1" at 2, "Help" at 5, "F3" at 12. Nothing wraps, so a longer help text must
      // still end by column 80.
      for (const auto& [key, what] : keys[line]) {
        WriteAttrAt(column, row, key, kRed, kCyan);
        column += static_cast<int>(std::string(key).size()) + 1;
        WriteAttrAt(column, row, what, kBlack, kCyan);
        column += static_cast<int>(std::string(what).size()) + 3;
      }
    }
  });
}

}  // namespace data_layout
