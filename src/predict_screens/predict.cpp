/*
 * Carries a race from rating to printout. The final scores are computed from the category figures,
 * the ranking from the scores and the bets from the ranking, so the steps cannot be reordered. The
 * two screen functions only draw and return; Predict does the waiting between them, and hands the
 * same header, ranking and picks to the second screen and to the printout.
 */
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

// Blue on light grey, the reverse of what Put writes, so the caption stands out.
void PutCaption(std::string_view caption) {
  WriteAttrAt(kCaptionColumn, kCaptionRow, caption, kBlue, kLightGrey);
}

}  // namespace

void ShowCategoryFigures(const race::Race& race, const handicap::DogFigureTable& figures) {
  NormalScreen();
  TheStatusLine->Show(kStatusContinue);
  OpenResultsWindow();
  Put(1, 1, " Post");
  Put(12, 1, "Dog");
  for (const handicap::Category& category : handicap::kCategories)
    Put(category.label_column, 1, category.label);
  HideCursor();
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    // Slot 1 goes on row 3, two below the headings, and slot 9 on row 11.
    const int row = slot + 2;
    Put(2, row, race.Dogs[slot].Post.view());
    Put(6, row, race.Dogs[slot].Name.view());
    for (const handicap::Category& category : handicap::kCategories) {
      // category.figure is a pointer to member that picks this category's figure out of the dog's
      // record, so headings and values both follow kCategories.
      Put(category.value_column, row,
          handicap::FigureText(figures[slot].*category.figure, handicap::kFigureWidth));
    }
  }
  PutCaption(" ADJUSTED CATEGORY FIGURES ");
}

// Counts on ShowCategoryFigures having run: it neither shows the status line nor hides the cursor
// itself.
void ShowFinalScores(const race::Race& race, const std::string& header,
                     const handicap::Ranking& ranking, const handicap::BetPicks& picks) {
  OpenResultsWindow();
  Put(1, 2, header);
  Put(2, 5, "Post");
  Put(11, 5, "Dog");
  Put(28, 5, "Score");
  for (int place = 1; place <= race.DogCount; ++place) {
    // Here the index is the place, not the slot. First place goes on row 7 and a ninth on row 15,
    // which leaves the picks their rows from 18 down.
    const int row = place + 6;
    Put(2, row, ranking[place].Post.view());
    Put(6, row, ranking[place].Name.view());
    Put(28, row, handicap::FigureText(ranking[place].Score, handicap::kScoreWidth));
  }
  int row = kFirstPickRow;
  for (const handicap::PickLine& line : handicap::kPickLines)
    Put(2, row++, handicap::PickText(line, picks));
  PutCaption(" ADJUSTED FINAL SCORES ");
}

void WaitForEnter() {
  while (!ReadKey().Is(kEnterCode)) {
  }
}

void PrintPicks(const race::Race& race, const std::string& header, const handicap::Ranking& ranking,
                const handicap::BetPicks& picks) {
  // Paper is asked about only once the printer reports ready; if either test fails, nothing is
  // shown.
  if (!PrinterReady() || PaperOut()) return;
  if (!ConfirmBox("Printer: Online", "Has Paper: True", "", "", "Print Picks?")) return;
  NoticeBox("Printing...");
  for (const std::string& line : handicap::PrintoutLines(race, header, ranking, picks)) {
    if (!platform::Current().console.PrinterWrite(line)) {
      AlertBox("Printer error.", "Printout stopped.", "ANY KEY to continue...");
      return;
    }
  }
}

void Predict(const race::Race& race, const tracks::TrackRecords& tracks, race::RunFlags& flags) {
  // ShowCategoryFigures uses the status line without a check, so it must exist before a prediction
  // starts.
  assert(TheStatusLine != nullptr);
  const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(race, tracks);
  // Replaces the count of the previous prediction rather than adding to it.
  flags.PPLinesEvaluated = figures.LinesRated;
  ShowCategoryFigures(race, figures.Dogs);
  WaitForEnter();
  const handicap::DogScoreTable scores = handicap::ComputeFinalScores(race, figures.Dogs);
  const handicap::Ranking ranking = handicap::RankDogs(race, scores);
  const handicap::BetPicks picks = handicap::ChooseBets(race, ranking);
  const std::string header = handicap::RaceHeaderLine(race.Header);
  ShowFinalScores(race, header, ranking, picks);
  WaitForEnter();
  PrintPicks(race, header, ranking, picks);
}
