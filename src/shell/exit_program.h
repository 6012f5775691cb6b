// The orderly end of handicapper: the save question, the teardown and the memory statistics.
#pragma once

#include <cstdint>

struct MenuActions;

struct MemoryFigures {
  std::int64_t early;  // before InitAll
  std::int64_t init;   // right after InitAll
};

void ExitProgram(const MenuActions& actions, const MemoryFigures& memory);
