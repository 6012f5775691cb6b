// A save that fails does not end the run: the database is whole (the old index or the new
// one), the race stays in memory unsaved, and the user is told what failed, so that saving
// again once the cause is mended works.
#pragma once

#include <functional>
#include <string>

#include "files/runtime_error.h"

// Runs `save` (which sets DataSaved first). A run-time error shows the alert "Save failed." with
// SaveFailureLine and sets DataSaved back to false; one that came after the save was made (the
// directory's flush) says so instead and leaves the race saved. True when the save went through.
bool SaveOrAlert(const std::function<void()>& save);

// The file in capitals and a short cause, at most 30 characters: "DOGINDEX.DAT: disk full.",
// "DOGINFO.DAT: damaged.". The data directory itself is named as such.
std::string SaveFailureLine(const files::RuntimeError& error);
