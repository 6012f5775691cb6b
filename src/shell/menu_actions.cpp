#include "shell/menu_actions.h"

#include <cassert>

#include "entry/form_transfers.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "platform/platform.h"
#include "predict_screens/predict.h"
#include "shell/enter_data.h"
#include "shell/save_race.h"
#include "tracks/track_records.h"

MenuActions DefaultMenuActions() {
  MenuActions actions;
  actions.EnterData = EnterData;
  actions.Predict = [] {
    // The header line is built from the race header: whenever Predict can run, Enter Data has
    // stored the race info form into it, so the line is what the form shows.
    assert(RaceInfoFormShows(TheRace.Header));
    Predict(TheRace, tracks::TrackRecords(platform::Current().files), TheRunFlags);
  };
  actions.SaveRaceDogs = SaveRace;
  actions.ClearRaceData = ClearRaceData;
  actions.ClearEntryForms = ClearEntryForms;
  return actions;
}
