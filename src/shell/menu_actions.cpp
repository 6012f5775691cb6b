#include "shell/menu_actions.h"

#include "datafiles/dog_database.h"
#include "datafiles/form_transfers.h"
#include "handicap/predict.h"
#include "shell/enter_data.h"

MenuActions DefaultMenuActions() {
  MenuActions actions;
  actions.EnterData = EnterData;
  actions.Predict = Predict;
  actions.SaveRaceDogs = SaveRaceDogs;
  actions.ClearRaceData = ClearRaceData;
  actions.ClearEntryForms = ClearEntryForms;
  return actions;
}
