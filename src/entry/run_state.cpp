/*
 * Holds the run's flags; resetting them also discards the status line.
 */
#include "entry/run_state.h"

#include "fields/objects.h"

race::RunFlags TheRunFlags;

void ResetRunState() {
  TheRunFlags = race::RunFlags{};
  TheStatusLine.reset();
}
