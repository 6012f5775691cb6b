#include "entry/pp_form.h"

#include "entry/form_builder.h"
#include "fields/objects.h"

std::array<Label*, kPPFormColumns> PPLabels{};

void BuildPPForm() {
  BuildLabels(kPPLineSchema, kPPHeadingRow, PPLabels);
  for (int line = 1; line <= kPPFormRows; ++line) {
    BuildBoxes(kPPLineSchema, PPFormRow(line), PPFields, PPFieldItem(line, 0));
  }
}

void DestroyPPLabels() {
  for (Label*& label : PPLabels) {
    delete label;
    label = nullptr;
  }
}

void DestroyPPFields() {
  for (int item = 1; item <= decltype(PPFields)::kItems; ++item) {
    delete PPFields[item];
    PPFields[item] = nullptr;
  }
}
