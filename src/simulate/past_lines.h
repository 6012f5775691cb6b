// A dog's past performances: each row a past race of eight run with the model, the dog among
// seven rivals drawn from all dogs; its calls, lengths and time follow from where it ran.
#pragma once

#include <string_view>

#include "race/records.h"
#include "simulate/field_run.h"
#include "simulate/random_source.h"
#include "simulate/track_table.h"

namespace simulate {

struct DogTraits {
  Runner runner;
  int weight = 0;  // in tenths of a pound
};

// Where and when a past race was run.
struct PastSetting {
  int day = 0;
  std::string_view time_code;
  std::string_view track_code;
  TrackDistance distance;
  std::string_view grade;
};

struct PastRun {
  PPLine line;
  int finish = 0;
};

PastRun RunPastRace(RandomSource& random, const DogTraits& dog, const PastSetting& setting);

// Where the dog finished in a start too old to have a row: only its place counts.
int OlderFinish(RandomSource& random, const Runner& dog);

}  // namespace simulate
