// The state of one run of handicapper that several subsystems read or set.
#pragma once

#include <cstdint>

class StatusLine;

// A race has been entered and not cleared since.
extern bool DataInMemory;
// The race in memory has been written to the dog database.
extern bool DataSaved;
// Past-performance lines evaluated by the last prediction.
extern std::int16_t PPLinesEvaluated;

// The key help line on row 25, shared by every screen; built by InitAll.
extern StatusLine* TheStatusLine;

// Back to the state of a fresh start (every flag false, every count 0).
void ResetRunState();
