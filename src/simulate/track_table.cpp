/*
 * Holds the fixed table of tracks and turns a set's bits back into courses by testing each place
 * in table order.
 */
#include "simulate/track_table.h"

namespace simulate {
namespace {

// A track with two distances leaves its third entry empty, and its count keeps Distances() short
// of it.
constexpr std::array<SimulatedTrack, 6> kTracks = {{
    {"SO", {{{1650, 2985}, {1980, 3670}, {2310, 4320}}}, 3},
    {"RA", {{{1650, 3010}, {1980, 3702}, {}}}, 2},
    {"PB", {{{1650, 2997}, {2310, 4360}, {}}}, 2},
    {"WO", {{{1650, 3005}, {1980, 3690}, {2310, 4345}}}, 3},
    {"DB", {{{1650, 2965}, {1980, 3641}, {}}}, 2},
    {"TS", {{{1650, 3030}, {1980, 3725}, {}}}, 2},
}};

}  // namespace

std::span<const SimulatedTrack> SimulatedTracks() { return kTracks; }

std::vector<Course> CourseSet::Courses() const {
  std::vector<Course> courses;
  for (std::size_t track = 0; track < kTracks.size(); ++track) {
    for (std::size_t distance = 0; distance < kMostDistances; ++distance) {
      if (bits_ & Bit({track, distance})) courses.push_back({track, distance});
    }
  }
  return courses;
}

// A track's weights need not sum to 1: PB's are 0.7 and 0.1.
double DistanceWeight(int feet) {
  switch (feet) {
    case 1650:
      return 0.7;
    case 1980:
      return 0.2;
    default:
      return 0.1;
  }
}

}  // namespace simulate
