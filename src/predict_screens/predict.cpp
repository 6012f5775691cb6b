#include "predict_screens/predict.h"

#include <cassert>
#include <string_view>
#include <vector>

#include "fields/objects.h"
#include "handicap/categories.h"
#include "handicap/printout.h"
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
constexpr int kCaptionColumn = 50;
constexpr int kCaptionRow = 21;
constexpr int kFirstPickRow = 18;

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
  WriteAttrAt(kCaptionColumn, kCaptionRow, caption, kBlue, kLightGrey);
}

}  // namespace

void ShowCategoryFigures(const Race& race, const DogFigureTable& figures) {
  NormalScreen();
  TheStatusLine->Show(kStatusContinue);
  OpenResultsWindow();
  Put(1, 1, " Post");
  Put(12, 1, "Dog");
  for (const Category& category : kCategories) Put(category.label_column, 1, category.label);
  HideCursor();
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    const int row = slot + 2;
    Put(2, row, race.Dogs[slot].Post.view());
    Put(6, row, race.Dogs[slot].Name.view());
    for (const Category& category : kCategories) {
      Put(category.value_column, row, FigureText(figures[slot].*category.figure, kFigureWidth));
    }
  }
  PutCaption(" ADJUSTED CATEGORY FIGURES ");
}

void ShowFinalScores(const Race& race, const std::string& header, const Ranking& ranking,
                     const BetPicks& picks) {
  OpenResultsWindow();
  Put(1, 2, header);
  Put(2, 5, "Post");
  Put(11, 5, "Dog");
  Put(28, 5, "Score");
  for (int place = 1; place <= race.DogCount; ++place) {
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
  while (!ReadKey().Is(kEnterCode)) {
  }
}

void PrintPicks(const Race& race, const std::string& header, const Ranking& ranking,
                const BetPicks& picks) {
  if (!PrinterReady() || PaperOut()) return;
  if (!ConfirmBox("Printer: Online", "Has Paper: True", "", "", "Print Picks?")) return;
  NoticeBox("Printing...");
  for (const std::string& line : PrintoutLines(race, header, ranking, picks)) {
    if (!platform::Current().console.PrinterWrite(line)) {
      AlertBox("Printer error.", "Printout stopped.", "ANY KEY to continue...");
      return;
    }
  }
}

void Predict(const Race& race, const TrackRecords& tracks, RunFlags& flags) {
  assert(TheStatusLine != nullptr);
  const CategoryFigures figures = ComputeCategoryFigures(race, tracks);
  flags.PPLinesEvaluated = figures.LinesRated;
  ShowCategoryFigures(race, figures.Dogs);
  WaitForEnter();
  const DogScoreTable scores = ComputeFinalScores(race, figures.Dogs);
  const Ranking ranking = RankDogs(race, scores);
  const BetPicks picks = ChooseBets(race, ranking);
  const std::string header = RaceHeaderLine(race.Header);
  ShowFinalScores(race, header, ranking, picks);
  WaitForEnter();
  PrintPicks(race, header, ranking, picks);
}
