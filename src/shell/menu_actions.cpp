#include "shell/menu_actions.h"

#include "entry/form_transfers.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "platform/platform.h"
#include "results/predict.h"
#include "shell/enter_data.h"
#include "tracks/track_records.h"

MenuActions DefaultMenuActions() {
  MenuActions actions;
  actions.EnterData = EnterData;
  actions.Predict = [] {
    Predict(TheRace, TrackRecords(platform::Current().files), TheRunFlags);
  };
  actions.SaveRaceDogs = SaveRaceDogs;
  actions.ClearRaceData = ClearRaceData;
  actions.ClearEntryForms = ClearEntryForms;
  return actions;
}
