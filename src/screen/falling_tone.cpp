#include "screen/falling_tone.h"

#include "screen/toolkit.h"

void FallingTone() {
  for (int hertz = 500; hertz >= 400; --hertz) {
    Sound(hertz);
    Delay(3);
  }
  NoSound();
}
