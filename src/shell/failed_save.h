// A save that fails does not end the run: the database is whole (the old index or the new
// one), the race stays in memory unsaved, and the user is told what failed, so that saving
// again once the cause is mended works.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "files/runtime_error.h"

// Runs `save` (which sets DataSaved first). A run-time error shows the alert of
// SaveFailureLines and sets DataSaved back to false; one that came after the save was made (the
// directory's flush) says so instead and leaves the race saved. True when the save went through.
bool SaveOrAlert(const std::function<void()>& save);

// The alert's three lines, each whole within the box: "Save failed.", the file in capitals
// and a short cause ("DOGINDEX.DAT: disk full.", "DOGINFO.DAT: damaged."), and the prompt.
// Where the file and the cause do not fit on one line, the file goes on the first line
// ("Save failed: DOGINDEX.DAT") and the cause alone on the second. The data directory itself
// is named as such.
std::array<std::string, 3> SaveFailureLines(const files::RuntimeError& error);
