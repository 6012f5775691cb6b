#include "entry/run_state.h"

bool DataInMemory = false;
bool DataSaved = false;
std::int16_t PPLinesEvaluated = 0;
StatusLine* TheStatusLine = nullptr;

void ResetRunState() {
  DataInMemory = false;
  DataSaved = false;
  PPLinesEvaluated = 0;
  TheStatusLine = nullptr;
}
