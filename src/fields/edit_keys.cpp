/*
 * Turns the scan code of an extended key into the EditKey that the screens compare against, by
 * searching a fixed table from the top and stopping at the first match.
 */
#include "fields/edit_keys.h"

#include "platform/key_decoder.h"

EditKey EditKeyForScan(int scan_code) {
  namespace scan = platform::scan;
  struct Row {
    int scan_code;
    EditKey key;
  };
  static constexpr Row kRows[] = {
      {scan::kUp, KeyUp},       {scan::kDown, KeyDown},     {scan::kLeft, KeyLeft},
      {scan::kRight, KeyRight}, {scan::kHome, KeyHome},     {scan::kEnd, KeyEnd},
      {scan::kPgUp, KeyPgUp},   {scan::kPgDn, KeyPgDn},     {scan::kF6, KeyF6},
      {scan::kF10, KeyF10},     {scan::kCtrlF10, KeyCtrlF10}, {scan::kF1, KeyF1},
      {scan::kF7, KeyF7},       {scan::kF2, KeyF2},         {scan::kF3, KeyF3},
      {scan::kF4, KeyF4},       {scan::kF5, KeyF5},         {scan::kF8, KeyF8},
      {scan::kF9, KeyF9},       {scan::kShiftF7, KeyShiftF7}, {scan::kCtrlF8, KeyCtrlF8},
  };
  for (const Row& row : kRows) {
    if (row.scan_code == scan_code) return row.key;
  }
  // A code without a row still gets a value, so RunEditor can end the edit on it.
  return KeyOther;
}
