#include "shell/run_handicapper.h"

#include "archive/race_archive.h"
#include "entry/run_state.h"
#include "platform/heap_usage.h"
#include "screen/boxes.h"
#include "screen/console_calls.h"
#include "shell/data_files.h"
#include "shell/exit_program.h"
#include "shell/failed_save.h"
#include "shell/init_all.h"
#include "shell/main_menu.h"

namespace {

// Acts on one menu item; false once the user has confirmed Exit.
bool ActOn(std::int16_t choice, const MenuActions& actions, const MemoryFigures& memory) {
  switch (choice) {
    case kMenuEnterData:
      actions.EnterData();
      TheRunFlags.DataInMemory = true;
      TheRunFlags.DataSaved = false;
      break;
    case kMenuPredict:
      if (TheRunFlags.DataInMemory) {
        actions.Predict();
      } else {
        NoticeBox("No data in memory...");
      }
      break;
    case kMenuSaveData:
      if (!TheRunFlags.DataInMemory) {
        NoticeBox("No data in memory...");
      } else if (TheRunFlags.DataSaved) {
        NoticeBox("Data already saved...");
      } else if (ConfirmBox("", "", "Write current data", "to disk?", "")) {
        NoticeBox("Saving to disk...");
        SaveOrAlert(actions.SaveRaceDogs);
      }
      break;
    case kMenuClearData:
      if (!TheRunFlags.DataInMemory) {
        NoticeBox("No data in memory...");
      } else if (ConfirmBox("Are you sure you want", "to clear all data", "in memory?", "", "")) {
        NoticeBox("Clearing memory...");
        actions.ClearRaceData();
        actions.ClearEntryForms();
        TheRunFlags.DataInMemory = false;
      }
      break;
    case kMenuExit:
      // A failed save of the race on the way out keeps the program running, with the race.
      if (ConfirmBox("", "", "Are you sure you want", "to EXIT the program?", "")) {
        return !ExitProgram(actions, memory);
      }
      break;
  }
  return true;
}

class TeardownOnLeaving {
 public:
  TeardownOnLeaving() = default;
  TeardownOnLeaving(const TeardownOnLeaving&) = delete;
  TeardownOnLeaving& operator=(const TeardownOnLeaving&) = delete;
  ~TeardownOnLeaving() { DisposeAll(); }  // after the exit's own DisposeAll, nothing is left
};

}  // namespace

int RunHandicapper(platform::Platform& platform, const MenuActions& actions) {
  return platform::RunWritingProgram(platform, "handicapper", kHandicapperDataFiles, [&actions] {
    ResetRunState();
    StartToolkit();
    ClrScr();
    const std::string check = CheckDataFiles();
    if (check != kAllDataFilesPresent) {
      ReportMissingFile(check);
      platform::NoteMissingFile("handicapper", check);
      return 1;  // a run that could not do its work does not end as a success
    }
    // A save a failure, a kill or a power cut cut short is undone or finished before anything
    // reads the dog files.
    const files::Recovery recovery = archive::RecoverDataFiles(platform::Current().files);
    MemoryFigures memory{};
    memory.early = platform::FreeMemory();
    // A run stopped by a run-time error skips the exit's teardown; what InitAll built goes
    // with the run all the same, while its console is still there to be drawn on.
    const TeardownOnLeaving teardown;
    InitAll();
    memory.init = platform::FreeMemory();
    if (recovery == files::Recovery::kUndone) NoticeBox("Unfinished save undone...");
    if (recovery == files::Recovery::kFinished) NoticeBox("Last save completed...");
    while (ActOn(MainMenu(), actions, memory)) {
    }
    return 0;
  });
}
