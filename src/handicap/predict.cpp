/*
 * Runs the whole prediction from the race in memory to the printed picks. Predict passes each
 * stage's result to the next: figures give scores, scores the ranking, the ranking the bets. The
 * first screen is held before the scores are computed, the second before printing is offered. The
 * dogs and the header are read from shared state (DogTable, DogCount, RaceFields), while the
 * results are locals handed on by reference. Screen and printout format figures and picks through
 * the same helpers, so their texts agree.
 */
#include "handicap/predict.h"

#include <cassert>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/strings.h"
#include "entry/form_tables.h"
#include "entry/race_data.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "handicap/categories.h"
#include "platform/platform.h"
#include "screen/beep_printer.h"
#include "screen/boxes.h"
#include "screen/console_calls.h"
#include "screen/placement.h"

namespace {

constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr std::uint8_t kStatusContinue = 3;
constexpr int kEnterCode = 13;
constexpr int kScoreWidth = 7;
constexpr int kCaptionColumn = 50;
constexpr int kCaptionRow = 21;

// The race info form's items that make up the header line, in its order.
struct HeaderItem {
  std::string_view label;
  // An index into RaceFields. Item 6 is not part of the line, so these numbers cannot be replaced
  // by a running count.
  int item;
};
constexpr HeaderItem kHeaderItems[] = {
    {" Date: ", 1}, {"Time: ", 2}, {"Race #: ", 3}, {"Track: ", 4}, {"Dist: ", 5}, {"Grade: ", 7},
};

struct PickLine {
  std::string_view label;
  // A pointer to member, so one table drives both the screen and the printout: a row added to
  // kPickLines appears in both.
  std::string BetPicks::*pick;
};
constexpr PickLine kPickLines[] = {
    {"Quiniela Key: ", &BetPicks::QuinielaKey}, {"Perfecta Key: ", &BetPicks::PerfectaKey},
    {"Quiniela Box: ", &BetPicks::QuinielaBox}, {"Perfecta Box: ", &BetPicks::PerfectaBox},
    {"Trifecta Box: ", &BetPicks::TrifectaBox},
};
// The five picks take rows 18 to 22. The fourth shares row 21 with the caption, so a pick text of
// more than 48 characters from column 2 would run into column 50.
constexpr int kFirstPickRow = 18;

std::string PickText(const PickLine& line, const BetPicks& picks) {
  return std::string(line.label) + picks.*line.pick;
}

// Both screens: rows 1 to 24 in light grey on blue, above the status line.
void OpenResultsWindow() {
  Window(1, 1, 80, 24);
  SetColors(kLightGrey, kBlue);
  ClrScr();
}

void Put(int column, int row, std::string_view text) {
  WriteAttrAt(column, row, text, kLightGrey, kBlue);
}

void PutCaption(std::string_view caption) {
  // The two colours of Put change places here, which makes the caption stand out as an inverse
  // bar.
  WriteAttrAt(kCaptionColumn, kCaptionRow, caption, kBlue, kLightGrey);
}

std::vector<std::string> PrintoutLines(const std::string& header, const Ranking& ranking,
                                       const BetPicks& picks) {
  std::vector<std::string> lines;
  const auto blank_lines = [&lines](int count) { lines.insert(lines.end(), count, " "); };
  lines.push_back(header);
  blank_lines(3);
  lines.emplace_back(" Post      Dog           Score");
  blank_lines(2);
  for (int place = 1; place <= DogCount; ++place) {
    const RankEntry& entry = ranking[place];
    // The name and the blanks after it fill 20 characters.
    const auto padding = static_cast<std::int16_t>(20 - entry.Name.size());
    // The reference points into the vector, so nothing may be added to lines until this row is
    // complete.
    std::string& text = lines.emplace_back(" ");
    text += entry.Post.view();
    text += "   ";
    text += entry.Name.view();
    text += Spaces(padding);
    text += FigureText(entry.Score, kScoreWidth);
  }
  blank_lines(3);
  for (const PickLine& line : kPickLines) lines.push_back(PickText(line, picks));
  blank_lines(2);
  return lines;
}

}  // namespace

std::string FigureText(double value, int width) {
  // The first call writes nothing and returns the length needed, so a number wider than the field
  // is not cut: 12.5 in width 7 gives two blanks and 12.50, while 12345.678 takes 8 characters.
  const int length = std::snprintf(nullptr, 0, "%*.2f", width, value);
  std::string text(static_cast<std::size_t>(length), '\0');
  // The size includes the terminating zero, which lands on the string's own terminator.
  std::snprintf(text.data(), text.size() + 1, "%*.2f", width, value);
  return text;
}

std::string RaceHeaderLine() {
  std::string line;
  for (const HeaderItem& item : kHeaderItems) {
    line += item.label;
    line += RaceFields[item.item]->GetCaption().view();
    line += "  ";
  }
  return line;
}

void ShowCategoryFigures(const DogFigureTable& figures) {
  // The screen and status line are set up here once. ShowFinalScores reopens just the window, so
  // it has to come after this function.
  NormalScreen();
  TheStatusLine->Show(kStatusContinue);
  OpenResultsWindow();
  Put(1, 1, " Post");
  Put(12, 1, "Dog");
  for (const Category& category : kCategories) Put(category.label_column, 1, category.label);
  HideCursor();
  for (int slot = 1; slot <= DogCount; ++slot) {
    // Slot 1 goes to row 3, leaving row 2 blank under the headings.
    const int row = slot + 2;
    Put(2, row, DogTable[slot].Post.view());
    Put(6, row, DogTable[slot].Name.view());
    for (const Category& category : kCategories) {
      Put(category.value_column, row, FigureText(figures[slot].*category.figure, kFigureWidth));
    }
  }
  PutCaption(" ADJUSTED CATEGORY FIGURES ");
}

void ShowFinalScores(const std::string& header, const Ranking& ranking, const BetPicks& picks) {
  OpenResultsWindow();
  Put(1, 2, header);
  Put(2, 5, "Post");
  Put(11, 5, "Dog");
  Put(28, 5, "Score");
  for (int place = 1; place <= DogCount; ++place) {
    // Place 1 goes to row 7. Nine dogs would end at row 15, clear of the picks that start at row
    // 18.
    const int row = place + 6;
    Put(2, row, ranking[place].Post.view());
    Put(6, row, ranking[place].Name.view());
    Put(28, row, FigureText(ranking[place].Score, kScoreWidth));
  }
  int row = kFirstPickRow;
  for (const PickLine& line : kPickLines) Put(2, row++, PickText(line, picks));
  PutCaption(" ADJUSTED FINAL SCORES ");
}

void WaitForEnter() {
  for (;;) {
    if (ReadKey().Is(kEnterCode)) return;
  }
}

void PrintPicks(const std::string& header, const Ranking& ranking, const BetPicks& picks) {
  if (!PrinterReady() || PaperOut()) return;
  // The first two texts are fixed. They hold because the check above has already returned for a
  // printer that is not ready or is out of paper.
  if (!ConfirmBox("Printer: Online", "Has Paper: True", "", "", "Print Picks?")) return;
  NoticeBox("Printing...");
  for (const std::string& line : PrintoutLines(header, ranking, picks)) {
    // PrintoutLines leaves the line ends off, so they are added here. After a failed write the
    // lines already sent stay sent, and the rest are dropped.
    if (!platform::Current().console.PrinterWrite(line + "\r\n")) {
      AlertBox("Printer error.", "Printout stopped.", "ANY KEY to continue...");
      return;
    }
  }
}

void Predict() {
  assert(TheStatusLine != nullptr);
  const DogFigureTable figures = ComputeCategoryFigures();
  ShowCategoryFigures(figures);
  WaitForEnter();
  const DogScoreTable scores = ComputeFinalScores(figures);
  const Ranking ranking = RankDogs(scores);
  const BetPicks picks = ChooseBets(ranking);
  const std::string header = RaceHeaderLine();
  ShowFinalScores(header, ranking, picks);
  WaitForEnter();
  PrintPicks(header, ranking, picks);
}
