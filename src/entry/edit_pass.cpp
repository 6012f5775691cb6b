/*
 * Drives a form of numbered boxes: it is drawn once, edited box by box as the keys direct, and
 * checked on the leaving key, with editing starting again at box 1 if a check fails. Derived
 * screens supply the boxes and the tables of moves, help and checks, and may override Act to
 * change where a key leads.
 */
#include "entry/edit_pass.h"

#include "base/field_kinds.h"
#include "screen/boxes.h"

std::int16_t LastKey = 0;

CaptionText BlankCaption(std::uint8_t kind, std::int16_t width) {
  return BlankValue(kind, static_cast<std::size_t>(width));
}

// Draws the box at once, because a failed check sends Run back to editing without drawing the form
// again.
void ResetToBlank(Field& box) {
  box.SetCaption(BlankCaption(box.Kind, box.Width));
  box.Draw();
}

void EntryScreen::Run() {
  Draw();
  do {
    std::int16_t current = 1;
    for (;;) {
      const EditKey key = Translate(Box(current).Edit());
      LastKey = key;
      const KeyMove move = MoveFor(key);
      if (move.goes == Goes::Leaves) break;
      if (key == KeyF1) ShowHelp();
      current = Act(key, current, Target(move, current));
      // The target may lie outside the form: with 80 boxes, a move of 10 from 75 gives 85 and
      // wraps to 1, and one of -10 from 5 gives -5 and wraps to 80.
      if (current > Items()) current = 1;
      if (current < 1) current = Items();
    }
  } while (!ChecksPass());
}

std::int16_t EntryScreen::Act(EditKey, std::int16_t, std::int16_t to) { return to; }

KeyMove EntryScreen::MoveFor(EditKey key) const {
  for (const KeyMove& move : Moves()) {
    if (move.key == key) return move;
  }
  return {key, Goes::Stays};
}

std::int16_t EntryScreen::Target(const KeyMove& move, std::int16_t current) const {
  switch (move.goes) {
    case Goes::By:
      return static_cast<std::int16_t>(current + move.amount);
    case Goes::ByEntryStep:
      return static_cast<std::int16_t>(current + EntryStep());
    case Goes::To:
      return move.amount;
    case Goes::ToLast:
      return Items();
    case Goes::Stays:
    case Goes::Leaves:
      break;
  }
  return current;
}

void EntryScreen::ShowHelp() const {
  for (const HelpPage& page : Help()) {
    HelpBox(page[0], page[1], page[2], page[3], page[4], page[5], page[6], page[7]);
  }
}

bool EntryScreen::ChecksPass() const {
  bool valid = true;
  const std::int16_t rows = CheckedRows();
  for (const BoxCheck& check : Checks()) {
    for (std::int16_t row = 1; row <= rows; ++row) {
      const auto item = static_cast<std::int16_t>((row - 1) * RowLength() + check.column);
      if (check.passes(*this, item)) continue;
      // A failure does not end the pass: the remaining rows and checks are still tested, each
      // failure with its own alert.
      valid = false;
      if (check.blank_first) Blank(item, check.blanked);
      AlertBox(check.alert[0], check.alert[1], check.alert[2]);
      if (!check.blank_first) Blank(item, check.blanked);
    }
  }
  return valid;
}

void EntryScreen::Blank(std::int16_t item, std::int16_t count) const {
  for (std::int16_t i = 0; i < count; ++i) ResetToBlank(Box(static_cast<std::int16_t>(item + i)));
}
