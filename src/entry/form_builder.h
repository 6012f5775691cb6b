// The entry forms' labels and boxes built from a record's schema: one label per text with a
// box, on the label row, and a row of boxes per record, each as wide as its text, of its kind
// and holding its blank value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "entry/form_tables.h"
#include "fields/objects.h"
#include "race/schema.h"

template <typename Record, std::size_t N, std::size_t M>
void BuildLabels(const std::array<race::Column<Record>, N>& schema, std::int16_t y,
                 std::array<std::unique_ptr<Label>, M>& labels) {
  std::size_t at = 0;
  for (const race::Column<Record>& column : schema) {
    if (!column.OnForm()) continue;
    const race::FormPlace& form = column.form;
    labels[at++] = std::make_unique<Label>(form.label_x, y, form.label_width, 1, form.label);
  }
}

// The boxes of one row, at screen row y; column 1 is item `before_row` + 1.
template <typename Record, std::size_t N, std::size_t M>
void BuildBoxes(const std::array<race::Column<Record>, N>& schema, std::int16_t y,
                FormTable<M>& table, int before_row) {
  int box = 0;
  for (const race::Column<Record>& column : schema) {
    if (!column.OnForm()) continue;
    const auto width = static_cast<std::int16_t>(column.capacity);
    table[before_row + ++box] =
        std::make_unique<Field>(column.form.x, y, width, 1, column.Blank(), column.kind);
  }
}
