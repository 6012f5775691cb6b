// A dog's past performances: each row a past race of eight, the dog among seven rivals drawn
// from all dogs; its calls, lengths and time follow from where it ran, and its odds from what
// that race's public made of it and of its rivals.
#pragma once

#include <string_view>

#include "race/records.h"
#include "simulate/field_run.h"
#include "simulate/public_view.h"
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
  race::PPLine line;
  int finish = 0;
  double run_read = 0;  // the run as the line's time shows it, scaled by the track record
};

// `form`: the dog's older lines on the card, all that race's public read of it; a rival was
// to that public a dog of four such lines.
PastRun RunPastRace(RandomSource& random, const DogTraits& dog, const PastSetting& setting,
                    const CardRuns& form);

// Where the dog finished in a start too old to have a row, among seven rivals drawn from all
// dogs: 1, 2 or 3, or 4 for any place after, which the record does not count. Only its place
// counts, so it is drawn from the chance that a rival beats its run.
int OlderFinish(RandomSource& random, double ability);

}  // namespace simulate
