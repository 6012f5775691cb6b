/*
 * Defines the three forms' box tables, sized 9 × 10 and 6 × 19 items.
 */
#include "entry/form_tables.h"

FormTable<kRaceFormItems> RaceFields;
FormTable<kDogFormRows * race::kDogFormColumns> DogFields;
FormTable<kPPFormRows * race::kPPFormColumns> PPFields;

static_assert(decltype(DogFields)::kItems == 90 && decltype(PPFields)::kItems == 114);
