/*
 * Tries to open the required data files in turn, and tells the user which one is missing before
 * waiting for Enter.
 */
#include "shell/data_files.h"

#include "platform/platform.h"
#include "screen/console_calls.h"
#include "screen/falling_tone.h"

std::string CheckDataFiles() {
  for (const std::string_view name : kHandicapperDataFiles) {
    // Stops at the first failure, so further missing files are not named.
    if (!platform::Current().files.CanOpen(name)) return std::string(name);
  }
  return kAllDataFilesPresent;
}

void ReportMissingFile(const std::string& name) {
  FallingTone();
  GotoXY(1, 1);
  WriteLn(name + " is missing...");
  WriteLn("Make sure the following files are in this directory: ");
  WriteLn("DOGINFO.DAT   DOGINDEX.DAT   TKREC.DAT");
  WriteLn("PPSCREEN.DAT   MENUSCRN.DAT");
  WriteLn();
  WriteLn("Hit ENTER to end program...");
  ReadLn();
}
