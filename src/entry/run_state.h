// The state of one run of handicapper that the menu, the entry screens and the exit share.
#pragma once

#include "race/run_flags.h"

extern race::RunFlags TheRunFlags;

// Back to the state of a fresh start (every flag false, every count 0).
void ResetRunState();
