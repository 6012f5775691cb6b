// The tracks the simulated races are run at: a few of the track table's codes, each with the
// distances it races and its record at each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// A track and one of its distances, by their places in SimulatedTracks().
struct Course {
  std::size_t track = 0;
  std::size_t distance = 0;
};

// The courses some races were run on.
class CourseSet {
 public:
  void Add(const Course& course) { bits_ |= Bit(course); }
  void Add(const CourseSet& other) { bits_ |= other.bits_; }
  // By track, then distance.
  std::vector<Course> Courses() const;

 private:
  static std::uint32_t Bit(const Course& course) {
    return std::uint32_t{1} << (course.track * kMostDistances + course.distance);
  }
  static constexpr std::size_t kMostDistances = 3;
  std::uint32_t bits_ = 0;
};

// How often a race is run at `feet` where the track has it: mostly the short course.
double DistanceWeight(int feet);

}  // namespace simulate
