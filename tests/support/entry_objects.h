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
void DestroyEach(Objects& objects) {
  for (auto& object : objects) object.reset();
}

inline void DestroyEntryObjects() {
  PostPanel.reset();
  RaceTitle.reset();
  DogsTitle.reset();
  DestroyEach(RaceLabels);
  DestroyEach(RaceFields);
  DestroyEach(DogLabels);
  DestroyEach(DogFields);
  DestroyEach(PPLabels);
  DestroyEach(PPFields);
}

}  // namespace testing_support
