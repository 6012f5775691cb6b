// The state of one run of handicapper that the menu, the entry screens and the exit share.
#pragma once

#include <cstdint>

namespace race {

struct RunFlags {
  // A race has been entered and not cleared since.
  bool DataInMemory = false;
  // The race in memory has been written to the dog database.
  bool DataSaved = false;
  // Past-performance lines rated by the last prediction.
  std::int16_t PPLinesEvaluated = 0;
};

}  // namespace race
