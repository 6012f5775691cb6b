/*
 * Holds the run's shared flags and clears them together with the status line.
 */
#include "entry/run_state.h"

#include "fields/objects.h"

RunFlags TheRunFlags;

void ResetRunState() {
  TheRunFlags = RunFlags{};
  TheStatusLine.reset();
}
