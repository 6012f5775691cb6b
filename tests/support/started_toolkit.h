// The screen toolkit as both programs start it before their first screen: the cursor's shape
// kept, the screen cleared to light grey on black and the image store ready. The store is given
// back at the end, so no test starts with the one a test before it left.
#pragma once

#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"

namespace testing_support {

struct ToolkitStart {
  bool clear_screen = true;
  bool image_store = true;
};

class StartedToolkit {
 public:
  // Needs a platform installed (a HeadlessSession declared before it).
  explicit StartedToolkit(ToolkitStart start = {}) {
    StartToolkit();
    if (start.clear_screen) NormalScreen();
    if (start.image_store) InitImageStore();
  }
  ~StartedToolkit() { FreeImageStore(); }
  StartedToolkit(const StartedToolkit&) = delete;
  StartedToolkit& operator=(const StartedToolkit&) = delete;
};

}  // namespace testing_support
