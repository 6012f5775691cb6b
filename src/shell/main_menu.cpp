/*
 * Lays out a row of buttons and runs the loop that moves between them until one is chosen.
 * BuildMenuButtons has to run before MainMenu, which calls Edit through the stored pointers.
 */
#include "shell/main_menu.h"

#include "fields/objects.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"

std::array<std::unique_ptr<Button>, kMenuItems> MenuButtons;

namespace {

struct MenuItem {
  const char* caption;
  std::int16_t column;
  std::int16_t width;
};

// Each width is its caption's length, and one column is left between buttons: 1 + 12 + 1 = 14,
// then 14 + 9 + 1 = 24.
constexpr MenuItem kMenu[kMenuItems] = {
    {" Enter Data ", 1, 12}, {" Predict ", 14, 9}, {" Save Data ", 24, 11},
    {" Clear Data ", 36, 12}, {" Exit ", 49, 6},
};
constexpr std::int16_t kMenuRow = 2;
constexpr std::uint8_t kButtonKind = 0;

}  // namespace

void BuildMenuButtons() {
  for (int i = 0; i < kMenuItems; ++i) {
    MenuButtons[static_cast<std::size_t>(i)] = std::make_unique<Button>(
        kMenu[i].column, kMenuRow, kMenu[i].width, 1, kMenu[i].caption, kButtonKind);
  }
}

std::int16_t MainMenu() {
  HideCursor();
  RestoreScreen(kSlotMenuBackground);
  std::int16_t selected = 1;
  for (;;) {
    switch (MenuButtons[static_cast<std::size_t>(selected - 1)]->Edit()) {
      case KeyLeft:
        // Selection wraps at both ends: Left from 1 goes to 5.
        selected = selected == 1 ? kMenuItems : selected - 1;
        break;
      case KeyRight:
        selected = selected == kMenuItems ? 1 : selected + 1;
        break;
      case KeyEnter:
        return selected;
      default:
        break;
    }
  }
}
