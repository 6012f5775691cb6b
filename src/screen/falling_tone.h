// The tone both programs sound before reporting a missing data file.
#pragma once

// 500 Hz down to 400 Hz in steps of 1 Hz, each held for 3 ms, then silence.
void FallingTone();
