#include "shell/init_all.h"

#include "entry/run_state.h"
#include "fields/objects.h"
#include "screen/toolkit.h"
#include "shell/main_menu.h"
#include "shell/screen_images.h"

void InitAll() {
  DataInMemory = false;
  DataSaved = false;
  InitImageStore();
  NormalScreen();
  HideCursor();
  LoadScreenImages();
  TheStatusLine = new StatusLine();
  BuildMenuButtons();
}

void DisposeAll() {
  FreeImageStore();
  delete TheStatusLine;
  TheStatusLine = nullptr;
  DestroyMenuButtons();
}
