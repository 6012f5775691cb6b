/*
 * Drives data entry for one race, from the question about a race already held to the summary
 * table. The matching Store call follows each screen before the next one opens, and the
 * past-performance pages repeat this for one dog after another through TheRace.CurrentDog.
 * DogSummary then takes its figures from TheRace and its captions from SummaryLabels, which
 * BuildSummaryLabels must have filled beforehand.
 */
#include "shell/enter_data.h"

#include <array>
#include <string>

#include "base/dates.h"
#include "entry/dog_screen.h"
#include "entry/edit_pass.h"
#include "entry/form_transfers.h"
#include "entry/pp_screen.h"
#include "entry/race_in_memory.h"
#include "entry/race_info_screen.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "screen/boxes.h"
#include "screen/console_calls.h"
#include "screen/placement.h"
#include "shell/failed_save.h"
#include "shell/save_race.h"

namespace {

struct SummaryColumn {
  const char* caption;
  std::int16_t column;
  std::int16_t width;
};
// Only the captions take their places from here; DogSummary has its own column numbers for the
// values, such as 44 under FIN at 43.
constexpr SummaryColumn kSummaryLabels[] = {
    {"P", 1, 1},     {"DOGNAME          ", 5, 17}, {"LAST RAN", 24, 8}, {"DIST", 36, 4},
    {"FIN", 43, 3},  {" ART ", 49, 5},             {"GD", 57, 2},
};
constexpr std::size_t kSummaryLabelCount = std::size(kSummaryLabels);

constexpr int kLightGrey = 7, kBlack = 0;
constexpr std::uint8_t kStatusContinue = 3;
constexpr std::uint8_t kMarkGreen = 0;
constexpr int kEnterCode = 13;

bool KeepOldData() {
  return ConfirmBox("Data still in memory...", "You can keep it or", "enter new data.", "",
                    "Keep old data?");
}

void ClearAll() {
  ClearRaceData();
  ClearEntryForms();
}

// What happens to a race already in memory: kept, saved, or dropped.
void SettleDataInMemory() {
  // Nothing is asked when no race is held, but the race and the forms are still cleared.
  if (!TheRunFlags.DataInMemory) {
    ClearAll();
    return;
  }
  if (TheRunFlags.DataSaved) {
    if (!KeepOldData()) ClearAll();
    return;
  }
  if (ConfirmBox("Data in memory...", "You can keep it, erase", "it, or save to disk.", "",
                 "Save to disk?")) {
    NoticeBox("Saving to disk...");
    // After a failed save the unsaved race is not offered for clearing: the screens show it.
    if (SaveOrAlert(SaveRace) && !KeepOldData()) ClearAll();
    return;
  }
  if (!KeepOldData()) {
    NoticeBox("Clearing memory...");
    ClearAll();
  }
}

// The past-performance pages, a ring over the dogs, until Ctrl+F10.
void PastPerformancePages() {
  TheRace.CurrentDog = 1;
  do {
    LoadPPForm();
    PPScreen();
    // The page is stored while CurrentDog still names its dog, also on the Ctrl+F10 that ends the
    // loop.
    StorePPForm();
    // Any key but PgUp moves on to the next dog. With 8 dogs, 9 wraps to 1 and 0 wraps to 8.
    TheRace.CurrentDog = LastKey == KeyPgUp ? TheRace.CurrentDog - 1 : TheRace.CurrentDog + 1;
    if (TheRace.CurrentDog > TheRace.DogCount) TheRace.CurrentDog = 1;
    if (TheRace.CurrentDog < 1) TheRace.CurrentDog = TheRace.DogCount;
    ClearPPForm();
  } while (LastKey != KeyCtrlF10);
}

}  // namespace

void EnterData() {
  SettleDataInMemory();
  RaceInfoScreen();
  StoreRaceInfoForm();
  DogScreen();
  StoreDogForm();
  PastPerformancePages();
  DogSummary();
}

void DogSummary() {
  NormalScreen();
  TheStatusLine->Show(kStatusContinue);
  for (const auto& label : SummaryLabels) label->DrawMarked(kMarkGreen);
  FullWindow();
  HideCursor();
  for (std::int16_t slot = 1; slot <= TheRace.DogCount; ++slot) {
    const race::DogEntry& dog = TheRace.Dogs[slot];
    const race::PPLine& last = dog.PP[0];
    // Dog 1 is on row 3 and dog 2 on row 5, leaving a blank row between dogs.
    const int row = 2 * slot + 1;
    WriteAttrAt(1, row, dog.Post.view(), kLightGrey, kBlack);
    WriteAttrAt(5, row, dog.Name.view(), kLightGrey, kBlack);
    // LAST RAN shows the days between that race and this one, not a date.
    WriteAttrAt(29, row, std::to_string(DaysBetween(TheRace.Header.Date.view(), last.RaceDate.view())),
                kLightGrey, kBlack);
    WriteAttrAt(36, row, last.Distance.view(), kLightGrey, kBlack);
    WriteAttrAt(44, row, last.FinishPosition.view(), kLightGrey, kBlack);
    WriteAttrAt(49, row, last.ActualTime.view(), kLightGrey, kBlack);
    WriteAttrAt(57, row, last.Grade.view(), kLightGrey, kBlack);
  }
  while (!ReadKey().Is(kEnterCode)) {
  }
}

std::array<std::unique_ptr<Label>, 7> SummaryLabels;
// Fails the build when a caption is added without resizing SummaryLabels to match.
static_assert(kSummaryLabelCount == std::tuple_size_v<decltype(SummaryLabels)>);

void BuildSummaryLabels() {
  for (std::size_t i = 0; i < kSummaryLabelCount; ++i) {
    SummaryLabels[i] = std::make_unique<Label>(kSummaryLabels[i].column, 1,
                                               kSummaryLabels[i].width, 1,
                                               kSummaryLabels[i].caption);
  }
}
