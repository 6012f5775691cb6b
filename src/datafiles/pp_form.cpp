/*
 * Creates and deletes the labels and boxes of the past-performance form from one table of columns.
 * BuildPPForm makes a label per column and a box per column and line, walking a blank PPLine so
 * that boxes and texts pair up by column number. PPLabels and PPFields own what it allocates:
 * DestroyPPLabels and DestroyPPFields must both run before the form is built again.
 */
#include "datafiles/pp_form.h"

#include <cassert>
#include <cstdint>
#include <string_view>

#include "datafiles/form_columns.h"
#include "entry/race_data.h"
#include "fields/edit_keys.h"
#include "fields/objects.h"

std::array<Label*, kPPFormColumns> PPLabels{};

namespace {

struct PPColumn {
  std::string_view heading;  // as wide as the box below it
  std::int16_t x;
  std::int16_t width;
  FieldKind kind;
};

constexpr std::array<PPColumn, kPPFormColumns> kPPColumns = {{
    {"  DATE  ", 1, 8, KindDate},
    {"T", 10, 1, KindLetters},
    {"TK", 12, 2, KindLetters},
    {"DIST", 15, 4, KindDigits},
    {"WTIME", 20, 5, KindDecimal2},
    {" WGT", 26, 4, KindDecimal1},
    {"P", 31, 1, KindDigits},
    {"O", 33, 1, KindDigits},
    {"8", 35, 1, KindDigits},
    {"ab", 37, 2, KindDigits},
    {"S", 40, 1, KindDigits},
    {"ab", 42, 2, KindDigits},
    {"F", 45, 1, KindDigits},
    {"LA/B", 47, 4, KindDecimal1},
    {" ART ", 52, 5, KindDecimal2},
    {" ODDS", 58, 5, KindDecimal2},
    {"GD", 64, 2, KindText},
    {"    COMM    ", 67, 12, KindText},
    {"P", 80, 1, KindLetters},
}};

constexpr bool HeadingsFitTheirBoxes() {
  for (const PPColumn& column : kPPColumns) {
    if (column.heading.size() != static_cast<std::size_t>(column.width)) return false;
  }
  return true;
}
// Checked at compile time: a heading edited without its width stops the build.
static_assert(HeadingsFitTheirBoxes());

constexpr std::int16_t kHeadingRow = 10;
constexpr std::int16_t RowOfLine(int line) { return static_cast<std::int16_t>(2 * line + 10); }

}  // namespace

void BuildPPForm() {
  for (std::size_t c = 0; c < kPPColumns.size(); ++c) {
    const PPColumn& column = kPPColumns[c];
    assert(PPLabels[c] == nullptr);
    PPLabels[c] = new Label(column.x, kHeadingRow, column.width, 1, column.heading);
  }
  // Each box starts with its column's blank value, and is as wide as the text it feeds.
  const PPLine blank = BlankPPLine();
  for (int line = 1; line <= kPPFormRows; ++line) {
    ForEachPPText(blank, [line](int c, const auto& text) {
      const PPColumn& column = kPPColumns[static_cast<std::size_t>(c - 1)];
      // Box and text must hold the same number of characters, since form_transfers.cpp copies
      // captions straight across.
      assert(static_cast<std::size_t>(column.width) == text.kCapacity);
      // A reference to the table's slot, so that assigning the new box stores it there.
      Field*& box = PPFields[PPFieldItem(line, c)];
      assert(box == nullptr);
      box = new Field(column.x, RowOfLine(line), column.width, 1, text.view(), column.kind);
    });
  }
}

void DestroyPPLabels() {
  for (Label*& label : PPLabels) {
    delete label;
    // Without the reset a second call would delete the label twice, and the assert in BuildPPForm
    // would fail.
    label = nullptr;
  }
}

void DestroyPPFields() {
  for (int item = 1; item <= decltype(PPFields)::kItems; ++item) {
    delete PPFields[item];
    PPFields[item] = nullptr;
  }
}
