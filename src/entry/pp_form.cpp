/*
 * Builds headings and boxes from the same schema, so both follow one column order and skip the
 * same columns.
 */
#include "entry/pp_form.h"

#include "entry/form_builder.h"
#include "fields/objects.h"

std::array<std::unique_ptr<Label>, race::kPPFormColumns> PPLabels;

void BuildPPForm() {
  BuildLabels(race::kPPLineSchema, race::kPPHeadingRow, PPLabels);
  for (int line = 1; line <= kPPFormRows; ++line) {
    BuildBoxes(race::kPPLineSchema, race::PPFormRow(line), PPFields, PPFieldItem(line, 0));
  }
}
