/*
 * Builds the past-performance form from its schema: one row of headings, then six rows of boxes.
 */
#include "entry/pp_form.h"

#include "entry/form_builder.h"
#include "fields/objects.h"

std::array<std::unique_ptr<Label>, kPPFormColumns> PPLabels;

void BuildPPForm() {
  BuildLabels(kPPLineSchema, kPPHeadingRow, PPLabels);
  for (int line = 1; line <= kPPFormRows; ++line) {
    BuildBoxes(kPPLineSchema, PPFormRow(line), PPFields, PPFieldItem(line, 0));
  }
}
