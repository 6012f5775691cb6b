// The entry screens' objects destroyed as the exit destroys them, for fixtures that build the
// forms without a whole run.
#pragma once

#include "entry/dog_screen.h"
#include "entry/form_tables.h"
#include "entry/pp_form.h"
#include "entry/pp_screen.h"
#include "entry/race_info_screen.h"

namespace testing_support {

template <typename Objects>
void ResetEach(Objects& objects) {
  for (auto& object : objects) object.reset();
}

inline void DestroyEntryObjects() {
  PostPanel.reset();
  RaceTitle.reset();
  DogsTitle.reset();
  ResetEach(RaceLabels);
  ResetEach(RaceFields);
  ResetEach(DogLabels);
  ResetEach(DogFields);
  ResetEach(PPLabels);
  ResetEach(PPFields);
}

}  // namespace testing_support
