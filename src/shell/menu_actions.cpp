#include "shell/menu_actions.h"

#include "entry/run_state.h"

MenuActions DefaultMenuActions() {
  MenuActions actions;
  actions.EnterData = [] {};
  actions.Predict = [] {};
  actions.SaveRaceDogs = [] { DataSaved = true; };
  actions.ClearRaceData = [] {};
  actions.ClearEntryForms = [] {};
  return actions;
}
