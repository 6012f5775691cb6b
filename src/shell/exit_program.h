// The orderly end of handicapper: the save question, the teardown and the memory statistics.
#pragma once

#include <cstdint>

struct MenuActions;

struct MemoryFigures {
  std::int64_t early;  // before InitAll
  std::int64_t init;   // right after InitAll
};

// False when the user asked to save the race and the save failed: then nothing is torn down and
// the program goes on with the race in memory.
bool ExitProgram(const MenuActions& actions, const MemoryFigures& memory);
