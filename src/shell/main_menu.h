// The main menu: five buttons on row 2 over the stored menu background.
#pragma once

#include <cstdint>

#include <array>
#include <memory>

#include "fields/objects.h"

inline constexpr int kMenuItems = 5;
inline constexpr int kMenuEnterData = 1, kMenuPredict = 2, kMenuSaveData = 3,
                     kMenuClearData = 4, kMenuExit = 5;

// Items 1..5 at [0..4]; built by InitAll.
extern std::array<std::unique_ptr<Button>, kMenuItems> MenuButtons;

void BuildMenuButtons();

// Shows the menu with item 1 selected and returns the item chosen with Enter.
std::int16_t MainMenu();
