/*
 * Sounds a short beep and reads the printer's status bits.
 */
#include "screen/beep_printer.h"

#include <cstdint>

#include "platform/platform.h"
#include "screen/console_calls.h"

namespace {

// Printer status bits.
constexpr std::uint8_t kNotBusy = 0x80;
constexpr std::uint8_t kOutOfPaper = 0x20;
constexpr std::uint8_t kSelected = 0x10;
constexpr std::uint8_t kIoError = 0x08;

std::uint8_t PrinterStatus() { return platform::Current().console.PrinterStatus(); }

}  // namespace

void Beep() {
  Sound(800);
  Delay(15);
  NoSound();
}

bool PrinterReady() {
  // One reading serves all three tests, so they describe the same moment: 0x90 passes, 0x98 fails
  // on the error bit.
  const std::uint8_t status = PrinterStatus();
  return (status & kNotBusy) && (status & kSelected) && !(status & kIoError);
}

bool PaperOut() { return (PrinterStatus() & kOutOfPaper) != 0; }
