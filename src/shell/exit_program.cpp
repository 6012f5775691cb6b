/*
 * Ends the program in a fixed order: offer to save, tear down, restore the cursor, then print the
 * memory figures and wait for Enter. The save comes before DisposeAll because a failure must leave
 * everything standing for the user to go on.
 */
#include "shell/exit_program.h"

#include <string>

#include "entry/run_state.h"
#include "platform/heap_usage.h"
#include "screen/boxes.h"
#include "screen/toolkit.h"
#include "shell/failed_save.h"
#include "shell/init_all.h"
#include "shell/menu_actions.h"

bool ExitProgram(const MenuActions& actions, const MemoryFigures& memory) {
  // The question appears only for a race in memory that is unsaved; declining goes straight to the
  // teardown.
  if (DataInMemory && !DataSaved &&
      ConfirmBox("Last data entered is", "still in memory.", "", "", "Save it to disk?")) {
    NoticeBox("Saving to disk...");
    if (!SaveOrAlert(actions.SaveRaceDogs)) return false;
  }
  NormalScreen();
  DisposeAll();
  DataInMemory = false;
  NormalScreen();
  GotoXY(30, 12);
  WriteLn("Program terminating...");
  Delay(1500);
  SetCursorShape(SavedCursorStart, SavedCursorEnd);
  ClrScr();
  // A count outside 0..54 is printed as 0.
  if (PPLinesEvaluated > 54 || PPLinesEvaluated < 0) PPLinesEvaluated = 0;
  const std::int64_t now = platform::FreeMemory();  // before the lines below take any memory
  WriteLn("Early memory was: " + std::to_string(memory.early));
  WriteLn("After InitAll it was: " + std::to_string(memory.init));
  WriteLn("Memory now: " + std::to_string(now));
  WriteLn("Total PP lines eval = " + std::to_string(PPLinesEvaluated));
  WriteLn();
  WriteLn();
  Write("Hit ENTER... ");
  ReadLn();
  ClrScr();
  return true;
}
