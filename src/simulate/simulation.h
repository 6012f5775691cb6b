// A whole simulation: its races made a batch at a time on several threads, each race from a
// stream of its own, and handed on in race order as the rows of the files, so that a run holds
// only a few batches however many races it makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "simulate/race_model.h"
#include "simulate/track_table.h"

namespace simulate {

struct SimulationOptions {
  std::uint64_t races = 0;
  std::uint64_t seed = 1;
  PublicSetting public_setting;
  bool truth = false;  // the truth file's rows too
};

struct SimulatedBatch {
  std::uint64_t races = 0;
  long dogs = 0;  // on the card
  std::string card, results, truth;  // their rows
  CourseSet courses;
};

// Calls `deliver` on the calling thread with each batch in race order, while `threads` threads
// make them (1: the calling thread alone); stops early when it returns false. A failure on a
// working thread is thrown from here.
void RunSimulation(const SimulationOptions& options, unsigned threads,
                   const std::function<bool(SimulatedBatch&)>& deliver);

}  // namespace simulate
