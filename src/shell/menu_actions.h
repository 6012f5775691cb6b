// The operations the main menu reaches in other subsystems, gathered in one place so the menu
// itself never changes when one of them is built or, in a test, replaced.
#pragma once

#include <functional>

struct MenuActions {
  std::function<void()> EnterData;
  std::function<void()> Predict;
  std::function<void()> SaveRaceDogs;  // the race and its dogs; sets TheRunFlags.DataSaved first
  std::function<void()> ClearRaceData;
  std::function<void()> ClearEntryForms;
};

// The program's own operations.
MenuActions DefaultMenuActions();
