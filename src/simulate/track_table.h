// The tracks the simulated races are run at: a few of the track table's codes, each with the
// distances it races and its record at each.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace simulate {

struct TrackDistance {
  int feet = 0;
  int record = 0;  // the track record, in hundredths of a second
};

struct SimulatedTrack {
  std::string_view code;
  std::array<TrackDistance, 3> distances;
  int distance_count;

  std::span<const TrackDistance> Distances() const {
    return std::span(distances).first(static_cast<std::size_t>(distance_count));
  }
};

std::span<const SimulatedTrack> SimulatedTracks();

// How often a race is run at `feet` where the track has it: mostly the short course.
double DistanceWeight(int feet);

}  // namespace simulate
