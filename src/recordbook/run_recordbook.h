// recordbook from start-up to end, on the platform it is given: one track's distances and
// record times edited in a grid and written back to TKREC.DAT. Returns the exit status.
#pragma once

#include "platform/platform.h"

int RunRecordbook(platform::Platform& platform);
