// The beep and the printer's status on the installed console.
#pragma once

void Beep();
bool PrinterReady();
bool PaperOut();
