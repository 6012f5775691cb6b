// The past-performance form: the 114 boxes of PPFields, six lines of the nineteen PPLine
// columns, and the nineteen column headings. The screen shows its headings from its background
// image, so the labels are built and destroyed with the form but never drawn.
#pragma once

#include <array>
#include <memory>

#include "entry/form_tables.h"

// Column c's heading is PPLabels[c - 1].
extern std::array<std::unique_ptr<Label>, race::kPPFormColumns> PPLabels;

// Builds the labels on row 10, then the boxes of line k on row 2k + 10, each with its column's
// kind, width and blank value.
void BuildPPForm();
