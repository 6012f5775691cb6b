/*
 * Builds the screen side of a run and takes it down again, all through shared globals. InitAll
 * runs once at the start; DisposeAll can be called again after it has emptied everything, as both
 * the exit and the leaving of the run call it.
 */
#include "shell/init_all.h"

#include "entry/dog_screen.h"
#include "entry/form_tables.h"
#include "entry/pp_form.h"
#include "entry/pp_screen.h"
#include "entry/race_info_screen.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "shell/enter_data.h"
#include "shell/main_menu.h"
#include "shell/save_race.h"
#include "shell/screen_images.h"

void InitAll() {
  TheRunFlags.DataInMemory = false;
  TheRunFlags.DataSaved = false;
  // The store has to exist before LoadScreenImages reads the files into its slots.
  InitImageStore();
  NormalScreen();
  HideCursor();
  LoadScreenImages();
  TheStatusLine = std::make_unique<StatusLine>();
  BuildMenuButtons();
  BuildRaceInfoForm();
  BuildDogForm();
  BuildSummaryLabels();
  BuildPPForm();
  BuildPostPanel();
}

namespace {

// Each destroyed object runs its Done, which blanks it.
template <typename Objects>
void ResetEach(Objects& objects) {
  for (auto& object : objects) object.reset();
}

}  // namespace

void DisposeAll() {
  FreeImageStore();
  PostPanel.reset();
  TheStatusLine.reset();
  RaceTitle.reset();
  DogsTitle.reset();
  // Item by item, the label before its field.
  for (int item = 1; item <= kRaceFormItems; ++item) {
    // Item 1 is RaceLabels[0] but RaceFields[1]: the labels count from 0, the fields from 1.
    RaceLabels[static_cast<std::size_t>(item - 1)].reset();
    RaceFields[item].reset();
  }
  ResetEach(DogLabels);
  ResetEach(SummaryLabels);
  ResetEach(DogFields);
  ResetEach(PPLabels);
  ResetEach(PPFields);
  ResetEach(MenuButtons);
  ForgetArchive();
}
