/*
 * Sounds 101 falling pitches, blocking for about 303 ms altogether.
 */
#include "screen/falling_tone.h"

#include "screen/console_calls.h"

void FallingTone() {
  for (int hertz = 500; hertz >= 400; --hertz) {
    Sound(hertz);
    Delay(3);
  }
  NoSound();
}
