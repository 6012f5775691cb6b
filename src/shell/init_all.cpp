#include "shell/init_all.h"

#include "entry/pp_form.h"
#include "entry/dog_screen.h"
#include "entry/pp_screen.h"
#include "entry/race_info_screen.h"
#include "entry/run_state.h"
#include "fields/objects.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "shell/enter_data.h"
#include "shell/main_menu.h"
#include "shell/screen_images.h"

void InitAll() {
  TheRunFlags.DataInMemory = false;
  TheRunFlags.DataSaved = false;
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

void DisposeAll() {
  FreeImageStore();
  DestroyPostPanel();
  TheStatusLine.reset();
  DestroyRaceTitle();
  DestroyDogsTitle();
  DestroyRaceInfoLabelsAndFields();
  DestroyDogLabels();
  DestroySummaryLabels();
  DestroyDogFields();
  DestroyPPLabels();
  DestroyPPFields();
  DestroyMenuButtons();
}
